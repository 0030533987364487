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
    EXPECT_EQ(h.link.sent[0], "xy no! way \r");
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

TEST(KeyTraps, CtrlAloneWithNothingTypedBeepsAndKeysUnderItArriveUnshifted) {
    Typist h;
    h.type("<lctrl:down><c-a><lctrl:up><enter>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.session.talk.helpContext, 2);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"a \r"});
}

TEST(KeyTraps, AltDoesNothingForTheRightHand) {
    Typist h("R");
    h.type("ab<lalt>c<enter>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 0);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"abc \r"});
}

TEST(KeyTraps, TypomaticOffMakesAHeldKeyCountOnce) {
    const std::pair<const char*, const char*> cases[] = {{"O", "Ab"}, {"N", "Aaab"}};
    for (auto [typomatic, shown] : cases) {
        Typist h("L", typomatic);
        h.type("<a:down><a:repeat><a:repeat><a:up>b");
        h.run();
        EXPECT_EQ(h.text(1), shown) << typomatic;
    }
}

TEST(KeyTraps, ClicksOfTheKeysPressedAlone) {
    Typist h;
    h.type("<caps><caps><rshift>");
    h.run();
    EXPECT_EQ(h.speaker.count(600), 3);
}

}  // namespace
}  // namespace voxline
