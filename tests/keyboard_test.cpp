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

TEST_F(KeyboardTest, ATrapConsumesItsModifierSoKeysArriveUnshifted) {
    kb.armTrap(Trap::LeftShift, TrapHandler::ToggleRecallList, true);
    source.batches.push_back(
        {press(ShiftKey::LeftShift), key("a", KeyAction::Press, modifier::Shift),
         release(ShiftKey::LeftShift), key("b", KeyAction::Press, modifier::Shift)});
    auto trap = kb.takeTrap();
    ASSERT_TRUE(trap);
    EXPECT_EQ(trap->trap, Trap::LeftShift);
    EXPECT_EQ(trap->handler, TrapHandler::ToggleRecallList);
    EXPECT_EQ(kb.readKey(), "a");
    EXPECT_EQ(kb.readKey(), "B");  // Shift reported with no Shift held: the terminal's own shift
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

TEST_F(KeyboardTest, RepeatsOfAHeldModifierDoNotFireAgain) {
    kb.armTrap(Trap::Alt, TrapHandler::OpenMacroMenu, true);
    source.batches.push_back({press(ShiftKey::LeftAlt),
                              KeyEvent::shift(ShiftKey::LeftAlt, KeyAction::Repeat),
                              KeyEvent::shift(ShiftKey::LeftAlt, KeyAction::Repeat)});
    EXPECT_TRUE(kb.takeTrap());
    EXPECT_FALSE(kb.takeTrap());
}

TEST_F(KeyboardTest, WaitKeyReleaseDropsAutoRepeatButKeepsNewKeys) {
    source.batches.push_back({key("a")});
    source.batches.push_back({key("a", KeyAction::Repeat), key("a", KeyAction::Repeat)});
    source.batches.push_back(
        {key("a", KeyAction::Release), key("b"), key("b", KeyAction::Release)});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    kb.waitKeyRelease(true);
    EXPECT_EQ(kb.readKey(), "b");
    EXPECT_EQ(kb.readKey(), "");
}

TEST_F(KeyboardTest, WithTypomaticOnRepeatsCount) {
    source.batches.push_back({key("a"), key("a", KeyAction::Repeat), key("a", KeyAction::Release)});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    kb.waitKeyRelease(false);
    EXPECT_EQ(kb.readKey(), "a");
}

TEST_F(KeyboardTest, ATerminalWithoutReleasesDoesNotWait) {
    source.releases = false;
    source.batches.push_back({key("a"), key("a", KeyAction::Repeat)});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    const auto before = clock.now;
    kb.waitKeyRelease(true);
    EXPECT_EQ(clock.now, before);
    EXPECT_EQ(kb.readKey(), "a");
}

TEST_F(KeyboardTest, AReleaseThatNeverComesDoesNotStopTheProgram) {
    source.batches.push_back({key("a")});
    EXPECT_EQ(kb.readKeyWaiting(), "a");
    kb.waitKeyRelease(true);  // the terminal lost the release; silence counts as let go
    EXPECT_GE(clock.now, 1500);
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
