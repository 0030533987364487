// SPDX-License-Identifier: GPL-3.0-or-later
// Voxline.cfg on a real file system: the new file, round trips, the reading rules and repairs.
#include "core/settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::bytesOf;
using testing::put;

// Short name for the shared helper that turns a list of items into file text, one item a line; the
// "no final line end" case relies on the last line ending in two characters.
const auto& crlf = testing::crlfLines;

// googletest builds a fresh fixture for each test, so each one starts with its own directory.
// SetUp only forms the path of Voxline.cfg and does not create the file; a test that wants one
// must write it first.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = tmp.path();
        cfg = dir / "Voxline.cfg";
    }
    testing::TempDir tmp;
    fs::path dir, cfg;
};

// The memo of a new settings file, typed from the description of the file: six blanks after
// "LCD", one at the end.
const std::string newFileMemo =
    "The startup configuration is: Color - Black on White (for Laptops with LCD      screen), "
    "Feedback - Beep, Hand - Left, Macro Menu - Vocal, Typomatic - Off ";

// The length is checked on the typed text itself, so a lost or doubled blank in the expectation
// shows up as such before the two texts are compared.
TEST(StartupMemo, IsTheTextOfTheNewFile) {
    EXPECT_EQ(newFileMemo.size(), 155u);
    EXPECT_EQ(startupMemoText, newFileMemo);
}

// A new file holds its integers bare ("3"), whereas writeSettings puts blanks around them (" 3 ");
// reading accepts both forms.
TEST_F(SettingsTest, NewFileHoldsTheDefaultsAndReadsBackAsThem) {
    writeDefaultSettings(cfg);
    EXPECT_EQ(bytesOf(cfg),
              crlf({"9", "2", "1", "L", "3", "1", newFileMemo, newFileMemo, "O", "0"}));

    SettingsReport report;
    const Settings s = readSettings(cfg, report);
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(s.portSettingNumber, "9");
    EXPECT_EQ(s.feedback, "2");
    EXPECT_EQ(s.macroMenuMode, "1");
    EXPECT_EQ(s.hand, "L");
    EXPECT_EQ(s.colourScheme, 3);
    EXPECT_EQ(s.memoStored, 1);
    EXPECT_EQ(s.memoDisplayText, newFileMemo);
    EXPECT_EQ(s.memoSpokenText, newFileMemo);
    EXPECT_EQ(s.typomatic, "O");
    EXPECT_EQ(s.portConfirmed, 0);
    // Ties the file to the type: a default-constructed Settings is what a new file reads back as.
    // Other tests lean on this when they start from Settings and change only some fields.
    EXPECT_EQ(s, Settings{});
}

// Every field is given a value other than its default, so a field lost in writing or reading
// cannot pass by falling back.
TEST_F(SettingsTest, WrittenFileHoldsIntegersBetweenBlanksAndReadsBackUnchanged) {
    Settings s;
    s.portSettingNumber = "16";
    s.feedback = "1";
    s.macroMenuMode = "0";
    s.hand = "R";
    s.colourScheme = 1;
    s.memoStored = 0;
    // The s suffix matters: it makes a std::string of the full literal, while a plain literal
    // would be cut at the first zero byte. Outer blanks, quotes, zero bytes and bytes outside
    // ASCII must all come back, and the long tail shows that a line is not cut at some buffer
    // size.
    s.memoDisplayText = "  Hello, \"Ann\"\0\0and\x1a\xe1 "s + std::string(100000, 'x');
    s.memoSpokenText = "hello, ann\0\0and"s;
    s.typomatic = "N";
    s.portConfirmed = 1;
    writeSettings(cfg, s);
    EXPECT_EQ(bytesOf(cfg), crlf({"16", "1", "0", "R", " 1 ", " 0 ", s.memoDisplayText,
                                  s.memoSpokenText, "N", " 1 "}));

    SettingsReport report;
    EXPECT_EQ(readSettings(cfg, report), s);
    EXPECT_TRUE(report.problems.empty());
}

// The place before the digits holds either a blank or the minus sign: 12 gives " 12 ", -5 gives
// "-5 ". Writing does not check the legal sets; reading would replace both of these values by
// their defaults.
TEST_F(SettingsTest, NegativeIntegerIsWrittenWithItsSignInPlaceOfTheBlank) {
    Settings s;
    s.colourScheme = -5;
    s.memoStored = 12;
    writeSettings(cfg, s);
    // With one item to a line, index 4 is the fifth item, the colour scheme, and index 5 is the
    // memo flag.
    const std::vector<std::string> lines = readLineFile(cfg);
    EXPECT_EQ(lines[4], "-5 ");
    EXPECT_EQ(lines[5], " 12 ");
}

// One file's bytes, what reading it must give and say, and whether a copy must be kept.
struct ReadCase {
    const char* name;
    std::string bytes;
    // A case states only what differs from the defaults; an empty function means that all of them
    // stand.
    std::function<void(Settings&)> expected;  // applied to the defaults
    // Compared as a whole, so wording, number and order of the messages all count.
    std::vector<std::string> problems;
    // Not the same as having problems: the empty file is reported, but there is nothing in it to
    // keep.
    bool backup;
};

// The two groups differ from each other in all ten values, so a mix of both cannot pass for
// either. The first also differs from the defaults throughout.
const std::string group1 = crlf({"10", "1", "0", "R", "2", "0", "memo", "spoken", "N", "1"});
const std::string group2 = crlf({"11", "2", "1", "L", " 1 ", " 1 ", "m2", "s2", "O", " 0 "});
// The values are given by position, in the order of the ten items in the file.
void asGroup1(Settings& s) {
    s = {"10", "1", "0", "R", 2, 0, "memo", "spoken", "N", 1};
}
void asGroup2(Settings& s) {
    s = {"11", "2", "1", "L", 1, 1, "m2", "s2", "O", 0};
}
// Comes last in the list of problems whenever a copy is kept.
const std::string backupNote = "The file as it was is kept as Voxline.cfg.bak.";

// Groups are counted in tens from the start of the file, so the blank lines in front must be a
// multiple of ten: 20000 of them make 2000 whole groups, and group1 still starts on a group
// boundary. Blank lines after the last group do not replace it.
std::vector<ReadCase> readCases() {
    return {
        {"bare digits", group1, asGroup1, {}, false},
        {"digits between blanks", group2, asGroup2, {}, false},
        {"two groups: the last is in force", group1 + group2, asGroup2, {}, false},
        {"blank lines after the group", group1 + "\r\n   \r\n\r\n", asGroup1, {}, false},
        {"LF alone", "10\n1\n0\nR\n2\n0\nmemo\nspoken\nN\n1\n", asGroup1, {}, false},
        {"CR alone", "10\r1\r0\rR\r2\r0\rmemo\rspoken\rN\r1\r", asGroup1, {}, false},
        {"no final line end", group1.substr(0, group1.size() - 2), asGroup1, {}, false},
        {"leading blanks are skipped",
         crlf({"  10", " 1", "0", "   R", "  2", "0", "memo", "spoken", " N", "1"}),
         asGroup1,
         {},
         false},
        {"items end at a comma; a whole line is the rest of its line",
         crlf({"10,1", "0,R,2", " 0, memo, with \"comma\"", "spoken", "N,1"}),
         [](Settings& s) {
             asGroup1(s);
             // The flag before it ends at its comma, and the memo then takes all that is left of
             // the line, with its leading blank, its comma and its quotes.
             s.memoDisplayText = " memo, with \"comma\"";
         },
         {},
         false},
        {"no port setting chosen",
         crlf({"", "1", "0", "R", "2", "0", "", "", "N", "1"}),
         [](Settings& s) {
             asGroup1(s);
             // Empty is a legal port setting and a legal memo, so nothing is reported and no
             // default steps in.
             s.portSettingNumber = s.memoDisplayText = s.memoSpokenText = "";
         },
         {},
         false},
        {"empty file",
         "",
         [](Settings&) {},
         {"Voxline.cfg holds no values; every value takes its default."},
         false},
        {"only seven values",
         crlf({"10", "1", "0", "R", "2", "0", "memo"}),
         [](Settings& s) {
             // The fields are set one by one because typomatic and the port flag, items nine and
             // ten, must stay at their defaults.
             s.portSettingNumber = "10";
             s.feedback = "1";
             s.macroMenuMode = "0";
             s.hand = "R";
             s.colourScheme = 2;
             s.memoStored = 0;
             // The spoken memo follows the memo shown, not the start-up text.
             s.memoDisplayText = s.memoSpokenText = "memo";
         },
         {"Voxline.cfg holds only 7 of its 10 values; the missing ones take their defaults, "
          "and the spoken memo is the memo shown.",
          backupNote},
         true},
        {"only eight values: both memos from the file",
         crlf({"10", "1", "0", "R", "2", "0", "memo", "spoken"}),
         [](Settings& s) {
             asGroup1(s);
             // The two items missing from the file go back to their defaults, which group1 had
             // changed.
             s.typomatic = "O";
             s.portConfirmed = 0;
         },
         {"Voxline.cfg holds only 8 of its 10 values; the missing ones take their defaults.",
          backupNote},
         true},
        // Blank lines are values too: 2000 groups of them, then the group in force.
        {"blank lines before and after the group",
         std::string(20000, '\n') + group1 + std::string(20000, '\n'),
         asGroup1,
         {},
         false},
        {"a complete group, then part of one",
         group1 + crlf({"12", "1", "1"}),
         asGroup1,
         {"Voxline.cfg ends with an unfinished group of 3 values; the last complete group is "
          "used.",
          backupNote},
         true},
        {"every value outside its legal set",
         crlf({"17", "3", "2", "l", " 4 ", "-1", "memo", "spoken", "off", "2"}),
         [](Settings& s) {
             // Memos have no legal set, so they alone are taken from this file. The other eight
             // fall back to their defaults; the lower-case "l" shows that case counts.
             s.memoDisplayText = "memo";
             s.memoSpokenText = "spoken";
         },
         {"Voxline.cfg gives the port setting as \"17\", not 1 to 16; it is set to 9.",
          "Voxline.cfg gives the feedback as \"3\", not 1 or 2; it is set to 2.",
          "Voxline.cfg gives the macro menu mode as \"2\", not 0 or 1; it is set to 1.",
          "Voxline.cfg gives the hand as \"l\", not L or R; it is set to L.",
          "Voxline.cfg gives the colour scheme as \"4 \", not 1, 2 or 3; it is set to 3.",
          "Voxline.cfg gives the memo flag as \"-1\", not 0 or 1; it is set to 1.",
          "Voxline.cfg gives the typomatic as \"off\", not O or N; it is set to O.",
          "Voxline.cfg gives the port flag as \"2\", not 0 or 1; it is set to 0.", backupNote},
         true},
        {"integers that are not numbers",
         crlf({"10", "1", "0", "R", "", "1x", "memo", "spoken", "N", std::string(100000, '7')}),
         [](Settings& s) {
             // An integer item must be a number as a whole: "1x" is not read as 1, and an empty
             // item is refused here although it is legal for the port. The long run of digits must
             // neither overflow into some legal value nor fill the message, which quotes only its
             // beginning.
             asGroup1(s);
             s.colourScheme = 3;
             s.memoStored = 1;
             s.portConfirmed = 0;
         },
         {"Voxline.cfg gives the colour scheme as \"\", not 1, 2 or 3; it is set to 3.",
          "Voxline.cfg gives the memo flag as \"1x\", not 0 or 1; it is set to 1.",
          "Voxline.cfg gives the port flag as \"7777777777777777...\", not 0 or 1; it is set to "
          "0.",
          backupNote},
         true},
    };
}

TEST_F(SettingsTest, ReadingFollowsTheItemRulesAndMendsWhatIsBroken) {
    for (const ReadCase& c : readCases()) {
        SCOPED_TRACE(c.name);
        // All cases share one directory, so a copy left by an earlier case would spoil the checks
        // below. Removing a file that is not there is no error.
        fs::remove(dir / "Voxline.cfg.bak");
        put(cfg, c.bytes);
        Settings expected;
        c.expected(expected);

        SettingsReport report;
        EXPECT_EQ(readSettings(cfg, report), expected);
        EXPECT_EQ(report.problems, c.problems);
        // Reading mends only the values it returns; the settings file itself stays as it was, byte
        // for byte.
        EXPECT_EQ(bytesOf(cfg), c.bytes);
        if (c.backup) {
            EXPECT_EQ(bytesOf(dir / "Voxline.cfg.bak"), c.bytes);
        } else {
            EXPECT_FALSE(fs::exists(dir / "Voxline.cfg.bak"));
        }
    }
}

TEST_F(SettingsTest, BinaryGarbageGivesLegalValuesAndIsKept) {
    const auto legal = [](const Settings& s) {
        // An empty port is legal, so it is mapped to a number within the range.
        const int port = s.portSettingNumber.empty() ? 1 : std::atoi(s.portSettingNumber.c_str());
        return port >= 1 && port <= 16 && (s.feedback == "1" || s.feedback == "2") &&
               (s.macroMenuMode == "0" || s.macroMenuMode == "1") &&
               (s.hand == "L" || s.hand == "R") && s.colourScheme >= 1 && s.colourScheme <= 3 &&
               (s.memoStored == 0 || s.memoStored == 1) &&
               (s.typomatic == "O" || s.typomatic == "N") &&
               (s.portConfirmed == 0 || s.portConfirmed == 1);
    };
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 gen(7);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        for (int i = 0; i < 400; ++i) {
            unsigned r = gen();
            // About one byte in five is a character that matters to the reader: CR, LF, zero,
            // comma or blank. For example, r = 1800 is divisible by 5, and 1800 >> 8 is 7, 7 % 5
            // is 2, which picks the zero byte. Otherwise the byte comes from higher bits of r.
            bytes += (r % 5 == 0) ? "\r\n\0, "[(r >> 8) % 5] : char(r >> 16);
        }
        fs::remove(dir / "Voxline.cfg.bak");
        put(cfg, bytes);
        SettingsReport report;
        const Settings s = readSettings(cfg, report);
        EXPECT_TRUE(legal(s));
        // ASSERT rather than EXPECT, because back() on an empty vector is undefined.
        ASSERT_FALSE(report.problems.empty());
        EXPECT_EQ(report.problems.back(), backupNote);
        EXPECT_EQ(bytesOf(dir / "Voxline.cfg.bak"), bytes);

        // What the shutdown writes back reads as the same, sound settings.
        writeSettings(cfg, s);
        SettingsReport again;
        EXPECT_EQ(readSettings(cfg, again), s);
        EXPECT_TRUE(again.problems.empty());
    }
}

// A missing file is thrown to the caller, unlike an empty one, which gives the defaults and a
// message.
TEST_F(SettingsTest, MissingFileIsNotFound) {
    SettingsReport report;
    EXPECT_THROW(readSettings(cfg, report), FileNotFound);
}

TEST(ColourScheme, SetsTheSixColoursAndTheName) {
    struct Case {
        int scheme;
        Colours colours;
        const char* name;
    };
    // No scheme uses 9, so a colour that was not set stands out. For an unknown scheme all six
    // must still be 9 and the name empty.
    const Colours unchanged{9, 9, 9, 9, 9, 9};
    const Case cases[] = {
        {1, {14, 1, 1, 0, 7, 7}, "Color"},
        {2, {7, 0, 0, 7, 0, 7}, "White on Blk."},
        {3, {0, 7, 7, 0, 7, 0}, "Blk. on White"},
        {0, unchanged, ""},
        {4, unchanged, ""},
        {-1, unchanged, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scheme);
        Colours colours = unchanged;
        applyColourScheme(c.scheme, colours);
        // Compared field by field, so that a failure names the colour that is wrong.
        EXPECT_EQ(colours.textColour, c.colours.textColour);
        EXPECT_EQ(colours.backColour, c.colours.backColour);
        EXPECT_EQ(colours.borderColour, c.colours.borderColour);
        EXPECT_EQ(colours.statusForeColour, c.colours.statusForeColour);
        EXPECT_EQ(colours.statusBackColour, c.colours.statusBackColour);
        EXPECT_EQ(colours.listColour, c.colours.listColour);
        EXPECT_EQ(colourSchemeName(c.scheme), c.name);
    }
}

}  // namespace
}  // namespace voxline
