// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard.hpp"

#include <gtest/gtest.h>

#include <deque>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::FakeClock;

// Hands the keyboard the given batches, one per wait; a wait with nothing left lets time pass.
class BatchSource : public KeySource {
  public:
    explicit BatchSource(FakeClock& c) : clock(c) {}
    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override {
        if (batches.empty()) {
            if (timeoutMs > 0) clock.advance(timeoutMs);
            return;
        }
        for (auto& e : batches.front()) out.push_back(e);
        batches.pop_front();
    }
    bool reportsReleases() const override { return releases; }
    FakeClock& clock;
    std::deque<std::vector<KeyEvent>> batches;
    bool releases = true;
};

KeyEvent press(ShiftKey k) {
    return KeyEvent::shift(k, KeyAction::Press);
}
KeyEvent release(ShiftKey k) {
    return KeyEvent::shift(k, KeyAction::Release);
}
KeyEvent key(const char* k, KeyAction a = KeyAction::Press, std::uint8_t mods = 0) {
    return KeyEvent::character(k, a, mods);
}

struct KeyboardTest : ::testing::Test {
    FakeClock clock;
    BatchSource source{clock};
    Keyboard kb{source, clock};
};

// A modifier does its job when it is let go without another key meanwhile; pressed with a key
// it is a chord (Shift+a, Alt+Tab) and fires nothing.
TEST_F(KeyboardTest, AModifierAloneFiresOnItsReleaseAndWithAKeyIsAChord) {
    kb.armTrap(Trap::LeftShift, TrapHandler::ToggleRecallList, true);
    source.batches.push_back({press(ShiftKey::LeftShift)});
    source.batches.push_back({release(ShiftKey::LeftShift)});
    source.batches.push_back({press(ShiftKey::LeftShift),
                              key("a", KeyAction::Press, modifier::Shift),
                              release(ShiftKey::LeftShift), key("b")});
    EXPECT_FALSE(kb.takeTrap()) << "fired while the key was still down";
    auto trap = kb.takeTrap();
    ASSERT_TRUE(trap);
    EXPECT_EQ(trap->trap, Trap::LeftShift);
    EXPECT_EQ(trap->handler, TrapHandler::ToggleRecallList);
    EXPECT_EQ(kb.readKeyWaiting(), "A");
    EXPECT_EQ(kb.readKey(), "b");
    EXPECT_FALSE(kb.takeTrap()) << "the Shift of Shift+a fired";
}

// What starts a shortcut of the desktop: another key while the modifier is held, a key that
// types nothing here (Super), or the keyboard going to another window before the release.
TEST_F(KeyboardTest, AModifierThatStartsAShortcutFiresNothing) {
    kb.armTrap(Trap::Alt, TrapHandler::OpenMacroMenu, true);
    kb.armTrap(Trap::Ctrl, TrapHandler::CorrectedWordsList, true);
    const std::vector<std::vector<KeyEvent>> shortcuts = {
        {press(ShiftKey::LeftAlt), key("\t"), key("\t", KeyAction::Release),
         release(ShiftKey::LeftAlt)},
        {press(ShiftKey::LeftCtrl), press(ShiftKey::LeftAlt), key("t"), release(ShiftKey::LeftAlt),
         release(ShiftKey::LeftCtrl)},
        {press(ShiftKey::LeftCtrl), press(ShiftKey::LeftAlt), release(ShiftKey::LeftAlt),
         release(ShiftKey::LeftCtrl)},
        {press(ShiftKey::LeftAlt), key(""), release(ShiftKey::LeftAlt)},
        {press(ShiftKey::LeftAlt), KeyEvent::focusChange(false), release(ShiftKey::LeftAlt)},
        {press(ShiftKey::LeftCtrl), KeyEvent::focusChange(false), KeyEvent::focusChange(true),
         release(ShiftKey::LeftCtrl)},
    };
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        source.batches.push_back(shortcuts[i]);
        kb.keyMark();
        EXPECT_FALSE(kb.takeTrap()) << "shortcut " << i;
        kb.dropTypedKeys();
    }
    // A letter let go while the modifier goes down alone is fast typing, not a chord.
    source.batches.push_back({key("t"), press(ShiftKey::LeftAlt), key("t", KeyAction::Release),
                              release(ShiftKey::LeftAlt)});
    kb.keyMark();
    EXPECT_EQ(kb.readKey(), "t");
    EXPECT_TRUE(kb.takeTrap());
}

TEST_F(KeyboardTest, AModifierNoTrapTookShiftsAsUsual) {
    source.batches.push_back(
        {press(ShiftKey::RightShift), key("a", KeyAction::Press, modifier::Shift),
         key("1", KeyAction::Press, modifier::Shift), key("/", KeyAction::Press, modifier::Shift),
         release(ShiftKey::RightShift), press(ShiftKey::LeftCtrl),
         key("h", KeyAction::Press, modifier::Ctrl)});
    EXPECT_FALSE(kb.takeTrap());
    EXPECT_EQ(kb.readKey(), "A");
    EXPECT_EQ(kb.readKey(), "!");
    EXPECT_EQ(kb.readKey(), "?");
    EXPECT_EQ(kb.readKey(), "\b");  // Ctrl+H is the PC's BACKSPACE
}

TEST_F(KeyboardTest, NoTrapFiresWhileAnotherShiftStateKeyIsHeld) {
    kb.armTrap(Trap::LeftShift, TrapHandler::ToggleRecallList, true);
    kb.armTrap(Trap::Ctrl, TrapHandler::CorrectedWordsList, true);
    source.batches.push_back({press(ShiftKey::LeftAlt), press(ShiftKey::LeftShift),
                              release(ShiftKey::LeftShift), press(ShiftKey::LeftCtrl)});
    EXPECT_FALSE(kb.takeTrap());
    EXPECT_FALSE(kb.takeTrap());
}

TEST_F(KeyboardTest, AKeyTypedBeforeATrapIsDispatchedFirst) {
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
    source.batches.push_back({key("x"), press(ShiftKey::CapsLock)});
    EXPECT_FALSE(kb.takeTrap());
    EXPECT_EQ(kb.readKey(), "x");
    EXPECT_TRUE(kb.takeTrap());
}

// However long it is held (a user slow to let go), a modifier alone fires once.
TEST_F(KeyboardTest, RepeatsOfAHeldModifierDoNotFireAgain) {
    kb.armTrap(Trap::Alt, TrapHandler::OpenMacroMenu, true);
    source.batches.push_back(
        {press(ShiftKey::LeftAlt), KeyEvent::shift(ShiftKey::LeftAlt, KeyAction::Repeat),
         KeyEvent::shift(ShiftKey::LeftAlt, KeyAction::Repeat), release(ShiftKey::LeftAlt)});
    EXPECT_TRUE(kb.takeTrap());
    EXPECT_FALSE(kb.takeTrap());
}

TEST_F(KeyboardTest, WithTypomaticOffEveryRepeatIsDroppedAsItComes) {
    source.batches.push_back({key("a")});
    source.batches.push_back({key("a", KeyAction::Repeat), key("a", KeyAction::Repeat)});
    source.batches.push_back(
        {key("a", KeyAction::Release), key("b"), key("b", KeyAction::Release)});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    EXPECT_EQ(kb.readKeyWaiting(), "b");
    EXPECT_EQ(kb.readKey(), "");
}

TEST_F(KeyboardTest, WithTypomaticOnRepeatsCountUntilItGoesOff) {
    kb.setTypomatic(true);
    source.batches.push_back({key("a"), key("a", KeyAction::Repeat), key("a", KeyAction::Repeat),
                              key("a", KeyAction::Release)});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    kb.waitKeyRelease(false);
    EXPECT_EQ(kb.readKey(), "a");
    // Typomatic switched off: the repeats still queued go too.
    kb.waitKeyRelease(true);
    EXPECT_FALSE(kb.typomatic());
    EXPECT_EQ(kb.readKey(), "");
}

// The repeats of a held key go, the keys typed ahead stay, in their order.
TEST_F(KeyboardTest, DropRepeatsKeepsTheKeysTypedAhead) {
    kb.setTypomatic(true);
    source.batches.push_back({key("\r"), key("\r", KeyAction::Repeat), key("\r", KeyAction::Repeat),
                              key("\r", KeyAction::Release), key("h"), key("i")});
    EXPECT_EQ(kb.readKeyWaiting(), "\r");
    kb.dropRepeats();
    EXPECT_TRUE(kb.typomatic());
    EXPECT_EQ(kb.readKey(), "h");
    EXPECT_EQ(kb.readKey(), "i");
    EXPECT_EQ(kb.readKey(), "");
}

// Nothing decides from silence that a key was let go, and nothing waits for a release that
// does not come: a paste has none, and a terminal that lost the focus may never send one.
TEST_F(KeyboardTest, NothingEverWaitsForARelease) {
    source.batches.push_back({key("h"), key("e"), key("l"), key("l"), key("o")});  // a paste
    std::string typed;
    for (int i = 0; i < 5; ++i) {
        typed += kb.readKeyWaiting();
        kb.waitKeyRelease(true);
    }
    EXPECT_EQ(typed, "hello");
    source.batches.push_back({key("a")});  // its release is lost
    source.batches.push_back({key("b")});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    kb.waitKeyRelease(true);
    EXPECT_EQ(kb.readKeyWaiting(), "b");
    EXPECT_EQ(clock.now, 0) << "a wait let time pass";
}

// Caps Lock fires as it goes down, when no modifier is held; it never counts as held, so a
// modifier tapped while it is down still fires.
TEST_F(KeyboardTest, CapsLockFiresAsItGoesDownAndOnlyAlone) {
    kb.armTrap(Trap::RightShift, TrapHandler::OneShotShift, true);
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
    source.batches.push_back({press(ShiftKey::CapsLock)});
    source.batches.push_back(
        {press(ShiftKey::RightShift), release(ShiftKey::RightShift), release(ShiftKey::CapsLock)});
    source.batches.push_back({press(ShiftKey::RightShift), press(ShiftKey::CapsLock),
                              release(ShiftKey::CapsLock), release(ShiftKey::RightShift),
                              key("a", KeyAction::Press, modifier::Shift)});
    std::vector<Trap> fired;
    for (int i = 0; i < 3; ++i) {
        kb.waitForInput();
        if (auto t = kb.takeTrap()) fired.push_back(t->trap);
    }
    EXPECT_EQ(fired, (std::vector<Trap>{Trap::CapsLock, Trap::RightShift}));
    EXPECT_EQ(kb.readKeyWaiting(), "A") << "Shift reported with no Shift held: the terminal's";
}

// A press of a key still marked down means its release was lost: it is a new press.
TEST_F(KeyboardTest, APressAfterALostReleaseIsANewPress) {
    kb.armTrap(Trap::Ctrl, TrapHandler::CorrectedWordsList, true);
    source.batches.push_back(
        {press(ShiftKey::LeftAlt), press(ShiftKey::LeftCtrl), release(ShiftKey::LeftCtrl)});
    source.batches.push_back({press(ShiftKey::LeftAlt), release(ShiftKey::LeftAlt),
                              press(ShiftKey::LeftCtrl), release(ShiftKey::LeftCtrl)});
    EXPECT_FALSE(kb.takeTrap()) << "Ctrl with Alt held fires no trap";
    auto t = kb.takeTrap();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->trap, Trap::Ctrl);
}

TEST_F(KeyboardTest, AFloodIsCutAtTheQueueAndReportedOncePerOverflow) {
    auto flood = [](std::size_t n, const char* k) {
        std::vector<KeyEvent> v;
        for (std::size_t i = 0; i < n; ++i) {
            v.push_back(key(k));
            v.push_back(key(k, KeyAction::Release));
        }
        return v;
    };
    source.batches.push_back(flood(Keyboard::maxQueuedKeys - 1, "x"));
    source.batches.back().push_back(key("y"));
    source.batches.back().push_back(key("z"));  // one too many
    source.batches.push_back(flood(500, "w"));
    EXPECT_TRUE(kb.keyWaiting());
    EXPECT_TRUE(kb.takeOverflow());
    EXPECT_FALSE(kb.takeOverflow()) << "one report for one overflow";
    EXPECT_EQ(kb.readKey(), "x");
    EXPECT_TRUE(kb.keyWaiting());
    EXPECT_EQ(kb.readKey(), "x");
    // The queue is not empty, so no pump brings the next part in yet; read everything.
    std::string rest;
    while (kb.keyWaiting()) rest += kb.readKey();
    EXPECT_EQ(rest.size(), Keyboard::maxQueuedKeys - 3 + 1 + 500);
    EXPECT_EQ(rest.substr(Keyboard::maxQueuedKeys - 3, 2), "yw");
    EXPECT_FALSE(kb.takeOverflow()) << "the next part fitted: no new overflow";

    // Caught up; a second flood is a second overflow. Traps are bounded too.
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
    std::vector<KeyEvent> traps;
    for (std::size_t i = 0; i < Keyboard::maxQueuedTraps + 5; ++i) {
        traps.push_back(press(ShiftKey::CapsLock));
        traps.push_back(release(ShiftKey::CapsLock));
    }
    source.batches.push_back(traps);
    source.batches.push_back(flood(Keyboard::maxQueuedKeys + 10, "v"));
    std::size_t fired = 0;
    while (kb.takeTrap()) ++fired;
    EXPECT_EQ(fired, Keyboard::maxQueuedTraps);
    EXPECT_TRUE(kb.takeOverflow());
    EXPECT_TRUE(kb.keyWaiting());
    EXPECT_FALSE(kb.takeOverflow()) << "still the same overflow: nothing was read in between";
}

// The source hands on one read at a time: a mark still lies after every key typed so far, and
// a key typed after it is taken even when older keys fill the queue.
TEST_F(KeyboardTest, AKeyTypedAfterTheMarkIsTakenAndTheOlderOnesStay) {
    source.batches.push_back({key("a")});
    source.batches.push_back({key("b")});
    const auto mark = kb.keyMark();
    source.batches.push_back({key("c")});
    EXPECT_EQ(kb.readKeyWaitingAfter(mark), "c");
    EXPECT_EQ(kb.readKey(), "a");
    EXPECT_EQ(kb.readKey(), "b");

    std::vector<KeyEvent> full(Keyboard::maxQueuedKeys, key("x"));
    source.batches.push_back(full);
    source.batches.push_back({key("y")});
    const auto fullMark = kb.keyMark();
    source.batches.push_back({key("z")});
    EXPECT_EQ(kb.readKeyWaitingAfter(fullMark), "z");
    EXPECT_TRUE(kb.takeOverflow());

    source.batches.push_back({key("d")});
    source.batches.push_back({key("e")});
    kb.dropTypedKeys();
    EXPECT_EQ(kb.readKey(), "");
}

TEST_F(KeyboardTest, TimedWaitEndsOnAKeyAndLeavesItQueued) {
    source.batches.push_back({});
    source.batches.push_back({key("k")});
    EXPECT_TRUE(kb.waitKeyOrTimeout(3000));
    EXPECT_EQ(kb.readKey(), "k");
    EXPECT_FALSE(kb.waitKeyOrTimeout(3000));
    EXPECT_GE(clock.now, 3000);
}

}  // namespace
}  // namespace voxline
