// SPDX-License-Identifier: GPL-3.0-or-later
// F2 to F8 speak their macros at once; rows 16 to 23 list them.
#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

// Macros come in threes: the key, the phrase shown and the phrase spoken. The triple F2, good
// morning, good mawning lists the first phrase and sends the second.
struct Instant : Headless {
    explicit Instant(const std::vector<std::string>& macroLines) {
        writeStandardFiles("1");
        // The T macro stands first in the file, yet the tests expect no row for it: the list takes
        // only F2 to F8.
        std::vector<std::string> lines = {"T", "the", "the"};
        lines.insert(lines.end(), macroLines.begin(), macroLines.end());
        writeFile("Macro.Lst", crlfLines(lines));
    }
};

TEST(InstantTalk, WithoutInstantMacrosTheKeysDoNothing) {
    Instant h({});
    h.type("<f2><f3><f4><f5><f6><f7><f8>");
    h.run();
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.speaker.beeps(), 0);
    EXPECT_EQ(h.row(16).substr(2, 19), " Instant Talk Keys ");
    EXPECT_EQ(h.row(16).substr(61, 17), " VOXLINE Ver 2.0 ");
    EXPECT_EQ(h.row(16).substr(21, 40), std::string(40, '\xCD'));
    for (int r = 17; r <= 23; ++r) EXPECT_EQ(h.text(r), "") << r;
}

TEST(InstantTalk, TheListFollowsTheMacroOrderAndTheF8LineHasNoLineEnd) {
    // FX and F9 must leave no trace, and the order is the file's, not the keys'. With no line end
    // after F8, F3 carries on in row 19 and row 20 stays blank.
    Instant h({"F5", "see you", "see you", "F2", "good morning", "good morning", "FX", "no", "no",
               "F8", "yes", "yes", "F3", "thanks", "thanks", "F9", "no", "no"});
    h.run();
    EXPECT_EQ(h.text(17), "f5 - see you");
    EXPECT_EQ(h.text(18), "f2 - good morning");
    EXPECT_EQ(h.text(19), "f8 - yesf3 - thanks");
    EXPECT_EQ(h.text(20), "");
    EXPECT_EQ(h.screen.cell(17, 1).fg, h.session.colours.listColour);
}

TEST(InstantTalk, LongPhrasesAndKeysStoredTwiceKeepBelowTheSeparator) {
    const std::vector<std::string> seven = {"F2", std::string(300, 'a'),
                                            "a",  "F3",
                                            "b",  "b",
                                            "F4", "d",
                                            "d",  "F5",
                                            "e",  "e",
                                            "F6", "f",
                                            "f",  "F7",
                                            "g",  "g",
                                            "F8", "h",
                                            "h"};
    // Seven entries fill rows 17 to 23 exactly. The second pass makes nine, which must neither
    // push the separator off row 16 nor run over the help on row 24.
    for (const bool twice : {false, true}) {
        std::vector<std::string> lines = seven;
        if (twice) lines.insert(lines.end(), {"F2", "i", "i", "F3", "j", "j"});
        Instant h(lines);
        h.run();
        EXPECT_EQ(h.row(16).substr(2, 19), " Instant Talk Keys ") << twice;
        EXPECT_EQ(h.text(24).substr(60, 18), " <HOME>-Save memo ") << twice;
        if (!twice) {
            // Of the 300 letters 75 are left: with the five characters of the key label they fill
            // 80 columns, and F3 still starts on the next row.
            EXPECT_EQ(h.text(17), "f2 - " + std::string(75, 'a'));
            EXPECT_EQ(h.text(18), "f3 - b");
            EXPECT_EQ(h.text(23), "f8 - h");
        }
    }
}

// The word shown is the word spoken: a word being typed stays the word across the key.
TEST(InstantTalk, AKeySpeaksItsMacroAndKeepsTheWordBeingTyped) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"one<space>hel<f2>lo<enter>", "One hello", "one hello \r"},
        {"12<f2>3<enter>", "123", "1 hundred  and twenty 3 \r"},
    };
    for (auto [keys, shown, sent] : cases) {
        Instant h({"F2", "good morning", "good mawning"});
        h.type(keys);
        h.run();
        // The key's phrase goes out as a line of its own, ahead of the typed line. The digits on
        // both sides of F2 still make one number, 123.
        EXPECT_EQ(h.link.sent, (std::vector<std::string>{"good mawning\r", sent})) << keys;
        EXPECT_EQ(h.text(1), shown) << keys;
    }
}

TEST(InstantTalk, TypingF2IsAnOrdinaryMacro) {
    Instant h({"F2", "good morning", "good mawning"});
    h.type("x<space>f2<space><enter>");
    h.run();
    // The length is given because the text holds a NUL, where a plain C string would end; 18
    // counts it and the final \r.
    EXPECT_EQ(h.link.sent, std::vector<std::string>{std::string("x good mawning \0 \r", 18)});
    EXPECT_EQ(h.text(1), "X good morning");
}

TEST(InstantTalk, RefusedWithTheBellWhileTheRecallListIsShown) {
    Instant h({"F2", "hi", "hi"});
    // The t matters: with nothing typed the recall Shift itself beeps, and the one beep counted
    // here must be F2's.
    h.type("t<lshift><f2>");
    h.run();
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.speaker.beeps(), 1);
}

TEST(InstantTalk, DemoShowsTheSpokenFormOnTheKeyRowThenTheListAgain) {
    Headless h;
    h.writeStandardFiles("0");
    h.writeFile("Macro.Lst", crlfLines({"F3", "good morning", "good mawning"}));
    std::string during, after;
    int duringColour = -1;
    // The x never reaches the talk line, so row 1 ends as Abc. The probes look about 2900 ms and
    // 3100 ms after F3, either side of the moment the spoken form goes.
    h.type("x").type("ab<f3>").type("<pause:2900>").probe([&] {
        during = h.text(17);
        duringColour = h.screen.cell(17, 6).fg;
    });
    h.type("<pause:200>").probe([&] { after = h.text(17); });
    h.type("c<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    EXPECT_EQ(during, "f3 - < GOOD MAWNING >");
    EXPECT_EQ(duringColour, h.session.colours.textColour);
    EXPECT_EQ(after, "f3 - good morning");
    EXPECT_EQ(h.screen.cell(17, 6).fg, h.session.colours.listColour);
    EXPECT_EQ(h.text(18), "");  // the display is on the row of the key's line, and goes whole
    EXPECT_EQ(h.text(1), "Abc");
    EXPECT_TRUE(h.link.sent.empty());
}

}  // namespace
}  // namespace voxline
