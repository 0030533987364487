// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

struct Typist : Headless {
    explicit Typist(const std::string& hand = "L", const std::string& typomatic = "O") {
        writeStandardFiles("1", hand);
        writeFile("Voxline.cfg",
                  crlfLines({"9", "2", "1", hand, "3", "0", "", "", typomatic, "1"}));
    }
};

TEST(KeyTraps, TheOtherShiftKeyShiftsTheNextKeyOnce) {
    const std::pair<const char*, const char*> cases[] = {
        // hand, keys, row 1
        {"L", "x<space><rshift>t<space>t"},
        {"R", "x<space><lshift>t<space>t"},
    };
    for (auto [hand, keys] : cases) {
        Typist h(hand);
        h.type(keys);
        h.run();
        EXPECT_EQ(h.text(1), "X The t") << hand;
        EXPECT_EQ(h.session.shift.shiftNext, 0) << hand;
    }
}

TEST(KeyTraps, AShiftedLetterIsShownEvenAfterABackspace) {
    Typist h;
    h.type("ab<space>c<rshift><bs>d<enter>");
    h.run();
    EXPECT_EQ(h.text(1), "Ab D");
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"ab d \r"});
}

TEST(KeyTraps, ShiftedDigitRowGivesSymbolsAndTheExclamationEndsTheSentence) {
    Typist h;
    h.type("x<rshift>2y<space>no<rshift>1way<enter>");
    h.run();
    EXPECT_EQ(h.text(1), "X@Y no! Way");  // the shift also capitalises the next letter
    ASSERT_EQ(h.link.sent.size(), 1u);
    EXPECT_EQ(h.link.sent[0], "x at y no! way \r");
}

TEST(KeyTraps, CapsLockTogglesCapitalsAndLeavesDigitsAlone) {
    Typist h;
    h.type("x<space><caps>ab<space>2<space><caps>cd<enter>");
    h.run();
    EXPECT_EQ(h.text(1), "X AB 2 cd");
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"x ab 2 cd \r"});
}

TEST(KeyTraps, RecallShiftWithNothingTypedBeepsAndLeavesTheHelpPage) {
    for (const char* hand : {"L", "R"}) {
        Typist h(hand);
        // Ctrl alone first points the help at the corrected-words page (2); the refused recall
        // Shift must not move it to the macro page (3).
        h.type(std::string("<lctrl>") + (std::string(hand) == "L" ? "<lshift>" : "<rshift>"));
        h.run();
        EXPECT_EQ(h.speaker.beeps(), 2) << hand;
        EXPECT_EQ(h.session.talk.helpContext, 2) << hand;
    }
}

// Ctrl alone does its job as it is let go; Ctrl with a key is a chord and shows nothing.
TEST(KeyTraps, CtrlAloneBeepsWithNothingTypedAndCtrlWithAKeyDoesNothing) {
    Typist h;
    h.type("<lctrl:down><c-a><lctrl:up>b<enter>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 0);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"b \r"});
    Typist alone;
    alone.type("<lctrl:down><lctrl:up>");
    alone.run();
    EXPECT_EQ(alone.speaker.beeps(), 1);
    EXPECT_EQ(alone.session.talk.helpContext, 2);
}

TEST(KeyTraps, AltDoesNothingForTheRightHand) {
    Typist h("R");
    h.type("ab<lalt>c<enter>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 0);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"abc \r"});
}

TEST(KeyTraps, TypomaticOffMakesAHeldKeyCountOnce) {
    struct Case {
        const char* typomatic;
        const char* keys;
        const char* shown;
    };
    const Case cases[] = {
        {"O", "<a:down><a:repeat><a:repeat><a:up>b", "Ab"},
        {"N", "<a:down><a:repeat><a:repeat><a:up>b", "Aaab"},
        // A long repeat delay, as set for users who are slow to let go: still one letter.
        {"O", "<a:down><pause:3s><a:repeat><pause:200><a:repeat><a:up>b", "Ab"},
        // A release the terminal never sent (the window lost the focus) holds nothing up.
        {"O", "<a:down><pause:10s><a:repeat>b", "Ab"},
    };
    for (const Case& c : cases) {
        Typist h("L", c.typomatic);
        h.type(c.keys);
        h.run();
        EXPECT_EQ(h.text(1), c.shown) << c.typomatic << " " << c.keys;
    }
}

// Pasted text comes as key presses with no releases: nothing waits for them.
TEST(KeyTraps, APasteIsTypedAtOnce) {
    Typist h;
    h.type("<h:down><e:down><l:down><l:down><o:down><space:down><t:down><o:down><o:down>");
    h.run();
    EXPECT_EQ(h.text(1), "Hello too");
    EXPECT_EQ(h.clock.now, 0) << "the program waited for releases that never come";
}

// The keys pressed alone, one after another, each do their job; pressed under a held
// modifier they are a chord and none does.
TEST(KeyTraps, KeysAloneFireOneByOneAndUnderAHeldModifierNone) {
    Typist h;
    h.type("<caps><lshift>");
    h.run();
    EXPECT_EQ(h.session.shift.capsLockOn, 1);
    EXPECT_EQ(h.speaker.beeps(), 1);  // the recall Shift with nothing typed
    Typist chord;
    chord.type("<rshift:down><caps><lshift><rshift:up>");
    chord.run();
    EXPECT_EQ(chord.session.shift.capsLockOn, 0);
    EXPECT_EQ(chord.speaker.beeps(), 0);
    EXPECT_EQ(chord.session.shift.shiftNext, 0);
}

// More keys at once than the keyboard queue holds: the rest are dropped with one beep for the
// flood, and a later flood beeps again.
TEST(KeyTraps, AFloodOfKeysBeepsOnceAndKeepsWhatTheQueueHolds) {
    std::string flood;
    for (std::size_t i = 0; i < Keyboard::maxQueuedKeys + 500; ++i) flood += "1";
    Typist h;
    h.burst(flood).type("<esc>").burst(flood);
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 2);
    EXPECT_EQ(h.speaker.count(600), static_cast<int>(2 * Keyboard::maxQueuedKeys + 1));
}

TEST(KeyTraps, ClicksOfTheKeysPressedAlone) {
    Typist h;
    h.type("<caps><caps><rshift>");
    h.run();
    EXPECT_EQ(h.speaker.count(600), 3);
}

}  // namespace
}  // namespace voxline
