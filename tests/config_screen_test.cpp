// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "config/settings_box.hpp"
#include "core/settings.hpp"
#include "support/config_rows.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::configRows;
using testing::ConfigValues;
using testing::crlfLines;
using testing::Headless;

// A run that has been here before; F1 then F2 opens the configuration screen.
struct Config : Headless {
    // The lines of Voxline.cfg in file order. Those the tests vary are the second (feedback, "2"
    // for Beep), the fifth (colour scheme) and the tenth ("0" makes the program ask for the port);
    // the first is the port setting's number, the third the macro menu's mode, the fourth the hand
    // and the ninth the typomatic setting.
    explicit Config(std::vector<std::string> settings = {"9", "2", "1", "L", "3", "0", "", "", "O",
                                                         "1"}) {
        writeStandardFiles("1");
        // Written after the standard files, so that these settings are the ones the run finds.
        writeFile("Voxline.cfg", crlfLines(settings));
    }
    // Entry i is screen row 15 + i, the order in which configRows() gives the expected rows;
    // rows[1] is thus row 16. It must be called from a probe, while the configuration screen is
    // still up.
    std::vector<std::string> lower() const {
        std::vector<std::string> rows;
        for (int r = 15; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }
    // Runs the keys (the configuration screen is opened first) and F10 at the talk screen.
    void play(const std::string& keys) {
        // type() and probe() only line up steps, and run() carries them out. Whatever a probe
        // stores can therefore be looked at only after run().
        type("<f1><f2>").type(keys).type("<f10>");
        ASSERT_EQ(run(), 0) << keys;
    }
};

void expectRows(const std::vector<std::string>& shown, const std::vector<std::string>& want,
                const std::string& what) {
    // The sizes must agree before the loop, which indexes both lists. ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(shown.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(shown[i], want[i]) << what << ", row " << 15 + i;
}

TEST(ConfigurationScreen, ShowsTheBoxTheCountsAndThePortOverTheTypedText) {
    Config h;
    std::vector<std::string> rows;
    std::string talk;
    // Starts as true, the opposite of what is expected, so a probe that never ran cannot pass.
    bool cursorShown = true;
    Cell boxCell, talkCell;
    h.type("hello<f1><f2>").probe([&] {
        rows = h.lower();
        talk = h.text(1);
        cursorShown = h.screen.cursorVisible();
        boxCell = h.screen.cell(16, 2);
        talkCell = h.screen.cell(1, 1);
    });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    expectRows(rows, configRows({}), "defaults");
    EXPECT_EQ(talk, "Hello");
    EXPECT_FALSE(cursorShown);
    // Scheme 3: the box in the status colours, black on white.
    EXPECT_EQ(boxCell.fg, 0);
    EXPECT_EQ(boxCell.bg, 7);
    // In this scheme the talk area has the same colours as the box, so only the next test, with
    // scheme 1, can tell the two apart.
    EXPECT_EQ(talkCell.fg, 0);
    EXPECT_EQ(talkCell.bg, 7);
}

TEST(ConfigurationScreen, InSchemeOneTheBoxIsBlackOnWhiteAndTheTalkAreaStaysYellowOnBlue) {
    Config h({"9", "2", "1", "L", "1", "0", "", "", "O", "1"});
    Cell box, talk;
    h.type("hi<f1><f2>").probe([&] {
        box = h.screen.cell(20, 20);
        talk = h.screen.cell(1, 1);
    });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    // The casts make both sides a std::pair<int, int>, whatever type the cell keeps its colours
    // in.
    EXPECT_EQ(std::pair(int(box.fg), int(box.bg)), std::pair(0, 7));
    EXPECT_EQ(std::pair(int(talk.fg), int(talk.bg)), std::pair(14, 1));
}

TEST(ConfigurationScreen, TheBoxColumnsFollowTheAnchor) {
    TextScreen scr;
    SettingsBoxTexts t{"Beep", "Left", "Vocal", "",  "",  "Blk. on White",
                       "1",    "9600", "n",     "8", "1", "Off"};
    drawSettingsBox(scr, 15, 3, t);
    const std::vector<std::string> want = configRows({});
    // The box is compared down to row 24; the expected rows hold one more, for row 25, which is
    // left out here.
    for (int r = 15; r <= 24; ++r) {
        std::string w = want[r - 15];
        // No counts and no voice's choices here: the screen draws them beside the box.
        if (r == 16 || r == 17 || (r >= 19 && r <= 22)) w.replace(55, 25, std::string(25, ' '));
        EXPECT_EQ(scr.rowText(r), w) << r;
    }
    // Moved two columns right, everything but the borders' start moves with it.
    TextScreen moved;
    drawSettingsBox(moved, 15, 5, t);
    // Strings count from 0 and screen columns from 1: what stood in columns 1 to 16 is now
    // expected in columns 3 to 18.
    EXPECT_EQ(moved.rowText(16).substr(2, 16), want[1].substr(0, 16));
    EXPECT_EQ(moved.rowText(16)[16], '\xB3');
    EXPECT_EQ(moved.rowText(16).substr(41, 4), "Beep");
    EXPECT_EQ(moved.rowText(15).substr(4, 11), " Selection ");
    EXPECT_FALSE(scr.cursorVisible());
}

struct KeyCase {
    const char* key;
    // Turns the settings read before the key into those expected after it, so a case names only
    // the field that changes. As a plain function pointer it takes only lambdas without captures.
    Settings (*expect)(Settings);
    ConfigValues shown;
};

TEST(ConfigurationScreen, EverySettingsKeyChangesItsValueAndTheBox) {
    // Builds the expected box from the default values with the one change the case makes.
    auto v = [](auto f) {
        ConfigValues c;
        f(c);
        return c;
    };
    // Cases of two keys go there and back: "<f5><f6>" picks scheme 2 and then 3, the one the run
    // began with, so both the settings and the box must be as before. Letters count in either
    // case, and Enter changes nothing.
    const KeyCase cases[] = {
        {"s",
         [](Settings s) {
             s.feedback = "1";
             return s;
         },
         v([](ConfigValues& c) { c.feedback = "Silent"; })},
        {"S",
         [](Settings s) {
             s.feedback = "1";
             return s;
         },
         v([](ConfigValues& c) { c.feedback = "Silent"; })},
        {"sb", [](Settings s) { return s; }, ConfigValues{}},
        {"q",
         [](Settings s) {
             s.macroMenuMode = "0";
             return s;
         },
         v([](ConfigValues& c) { c.macroMenu = "Quiet"; })},
        {"QV", [](Settings s) { return s; }, ConfigValues{}},
        {"r",
         [](Settings s) {
             s.hand = "R";
             return s;
         },
         v([](ConfigValues& c) { c.hand = "Right"; })},
        {"Rl", [](Settings s) { return s; }, ConfigValues{}},
        {"n",
         [](Settings s) {
             s.typomatic = "N";
             return s;
         },
         v([](ConfigValues& c) { c.typomatic = "On"; })},
        {"No", [](Settings s) { return s; }, ConfigValues{}},
        {"<f7>",
         [](Settings s) {
             s.colourScheme = 1;
             return s;
         },
         v([](ConfigValues& c) { c.scheme = 1; })},
        {"<f5>",
         [](Settings s) {
             s.colourScheme = 2;
             return s;
         },
         v([](ConfigValues& c) { c.scheme = 2; })},
        {"<f5><f6>", [](Settings s) { return s; }, ConfigValues{}},
        {"<enter>", [](Settings s) { return s; }, ConfigValues{}},
    };
    for (const KeyCase& c : cases) {
        Config h;
        Settings before;
        std::vector<std::string> rows;
        h.type("<f1><f2>").probe([&] { before = h.session.settings; });
        h.type(c.key).probe([&] { rows = h.lower(); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << c.key;
        // The settings are compared as a whole, so a key that also changed another field would
        // fail here.
        EXPECT_EQ(h.session.settings, c.expect(before)) << c.key;
        expectRows(rows, configRows(c.shown), c.key);
        // A key that is understood does not ring, and that includes Enter, which has no effect
        // otherwise.
        EXPECT_EQ(h.speaker.beeps(), 0) << c.key;
    }
}

TEST(ConfigurationScreen, FeedbackChangesFromTheNextKey) {
    auto clicksAfter = [](const std::vector<std::string>& settings, const std::string& keys) {
        Config h(settings);
        std::vector<int> clicks;
        h.type("<f1><f2>");
        // The count is read before each key and once after the last, so n keys give n + 1 readings
        // and n differences. For "sq" from Beep the readings are c, c + 1 and c + 1, which gives
        // {1, 0}; the clicks of F1 and F2 are in c and cancel out.
        for (char k : keys) {
            h.probe([&] { clicks.push_back(h.speaker.count(600)); });
            h.type(std::string(1, k));
        }
        h.probe([&] { clicks.push_back(h.speaker.count(600)); });
        h.type("<esc><f10>");
        h.run();
        std::vector<int> added;
        for (std::size_t i = 1; i < clicks.size(); ++i) added.push_back(clicks[i] - clicks[i - 1]);
        return added;
    };
    // S while Beep still clicks; the next key does not.
    EXPECT_EQ(clicksAfter({"9", "2", "1", "L", "3", "0", "", "", "O", "1"}, "sq"),
              (std::vector<int>{1, 0}));
    // B while Silent gives no click; the next key does.
    EXPECT_EQ(clicksAfter({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}, "bq"),
              (std::vector<int>{0, 1}));
}

TEST(ConfigurationScreen, AfterAMissingPortTheClicksFollowTheFeedbackShown) {
    // The missing port leads to this screen before the talk screen was ever entered; the way
    // back through the help then keeps the clicks the box names.
    for (const char* feedback : {"1", "2"}) {
        Config h({"9", feedback, "1", "L", "3", "0", "", "", "O", "1"});
        // With the port missing, a message comes first; the "k" below answers it and brings up the
        // configuration screen without F1 and F2.
        h.link.unavailable = true;
        std::string shown;
        int before = -1;
        h.type("k").probe([&] { shown = h.text(16); });
        h.type("<f1><esc>").probe([&] { before = h.speaker.count(600); });
        h.type("ab");
        // No F10 is typed, so the run stops when the keys run out and its result is not checked;
        // exhausted() below shows that every key was read.
        h.run();
        const bool beep = std::string(feedback) == "2";
        EXPECT_NE(shown.find(beep ? "Beep" : "Silent"), std::string::npos) << shown;
        // Only the clicks of "a" and "b" are counted, since the reading before them was taken back
        // on the talk screen: two for Beep, none for Silent.
        EXPECT_EQ(h.speaker.count(600) - before, beep ? 2 : 0) << feedback;
        EXPECT_EQ(h.text(1), "Ab") << feedback;
        EXPECT_TRUE(h.source.exhausted()) << feedback;
    }
}

TEST(ConfigurationScreen, WithNoPortEverOpenedThePortTextsAreEmpty) {
    // Only the answers given so far are shown: none after a missing port that the settings
    // named, the port alone after the first-run question; the blanks are the demonstration's.
    const struct {
        const char* portConfirmed;
        const char* keys;
        const char* port;
    } cases[] = {{"1", "k", ",,,,"}, {"0", "2<pause:3s>k", "2,,,,"}};
    for (const auto& c : cases) {
        // A "0" in the last line makes the program ask for the port first. The second case answers
        // "2", and the "k" after the pause takes it past the missing port, so "2" is the only part
        // of the port text filled in.
        Config h({"9", "2", "1", "L", "3", "0", "", "", "O", c.portConfirmed});
        h.link.unavailable = true;
        std::vector<std::string> rows;
        h.type(c.keys).probe([&] { rows = h.lower(); });
        h.run();
        ConfigValues want;
        want.port = c.port;
        expectRows(rows, configRows(want), c.keys);
        EXPECT_TRUE(h.source.exhausted()) << c.keys;
    }
}

TEST(ConfigurationScreen, KeysWithoutMeaningRingAndChangeNothing) {
    // F10 is among these keys: it does not leave from here, which is why the tests type Esc before
    // it.
    for (const char* key : {"<f4>", "<f8>", "<f9>", "<f10>", "x", "1", "<home>", "<del>", "<ins>",
                            "<tab>", "<space>"}) {
        Config h;
        Settings before;
        std::vector<std::string> rows;
        h.type("<f1><f2>").probe([&] { before = h.session.settings; });
        h.type(key).probe([&] { rows = h.lower(); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << key;
        EXPECT_EQ(h.speaker.beeps(), 1) << key;
        EXPECT_EQ(h.session.settings, before) << key;
        expectRows(rows, configRows({}), key);
    }
}

TEST(ConfigurationScreen, AColourChangeClearsTheTalkAreaEvenForTheActiveScheme) {
    // The fifth line makes scheme 2 the active one, and F5 below picks scheme 2 again.
    Config h({"9", "2", "1", "L", "2", "0", "", "", "O", "1"});
    std::string talkInConfig, talkAfter;
    int row = 0, column = 0;
    Cell cell;
    h.type("hello there<f1><f2><f5>").probe([&] { talkInConfig = h.text(1); });
    h.type("<esc>").probe([&] {
        talkAfter = h.text(1);
        row = h.screen.cursorRow();
        column = h.screen.cursorColumn();
        cell = h.screen.cell(1, 1);
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(talkInConfig, "");
    EXPECT_EQ(talkAfter, "");
    // The cursor goes back to the top left with the cleared text; it does not stay behind the
    // eleven characters typed.
    EXPECT_EQ(std::pair(row, column), std::pair(1, 1));
    EXPECT_EQ(std::pair(int(cell.fg), int(cell.bg)), std::pair(7, 0));
}

TEST(ConfigurationScreen, AfterAColourChangeTheHelpToo) {
    // F1 from the configuration screen and ESC in the help: the talk screen, at its top left.
    Config h;
    int row = 0, column = 0;
    std::string status;
    h.type("hello<f1><f2><f7><f1><esc>").probe([&] {
        row = h.screen.cursorRow();
        column = h.screen.cursorColumn();
        status = h.text(25);
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    // The status line of the talk screen tells that Esc in the help led there and not back to the
    // configuration screen.
    EXPECT_EQ(status.substr(0, 10), "<Esc>-Clr ");
    EXPECT_EQ(std::pair(row, column), std::pair(1, 1));
}

TEST(ConfigurationScreen, EscReturnsToTheTalkScreenWithTheTextAndCursorKept) {
    Config h;
    std::string talk, status, lower;
    int column = 0;
    h.type("hello<f1><f2>q<esc>").probe([&] {
        talk = h.text(1);
        status = h.text(25);
        lower = h.text(16);
        column = h.screen.cursorColumn();
    });
    h.type("x<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(talk, "Hello");
    EXPECT_EQ(status.substr(0, 10), "<Esc>-Clr ");
    EXPECT_EQ(lower.substr(0, 21), "\xCD\xCD Instant Talk Keys ");
    // The five letters are still there, so the cursor waits in column 6 for the next one.
    EXPECT_EQ(column, 6);
    EXPECT_EQ(h.session.talk.helpContext, 0);
    // The "x" typed after the return joins the kept text, and Enter sends the line as one. It is
    // sent as typed, while the screen shows it with a capital first letter.
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hellox \r"});
}

TEST(ConfigurationScreen, TheShellRunsOnACleanScreenAndComesBackToAWholeOne) {
    Config h;
    std::string during;
    std::vector<std::string> rows;
    std::string talk;
    int row = 0, column = 0;
    h.type("hello<f1><f2>").probe([&] {});
    h.type("<f3>").probe([&] {
        rows = h.lower();
        talk = h.text(1);
    });
    h.type("<esc>").probe([&] {
        row = h.screen.cursorRow();
        column = h.screen.cursorColumn();
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.shell.headings, std::vector<std::string>{"Type exit to return"});
    expectRows(rows, configRows({}), "after the shell");
    // The shell takes the typed text off the screen but, unlike a colour change, leaves the
    // cursor's place as it was.
    EXPECT_EQ(talk, "");
    EXPECT_EQ(std::pair(row, column), std::pair(1, 6));  // where it was
}

TEST(ConfigurationScreen, AShellThatCannotStartSaysWhyAndComesBack) {
    Config h;
    h.shell.problem = "The shell could not be started (No such file or directory): /no/shell";
    std::string heading, reason, press;
    std::vector<std::string> rows;
    // The reason stays up until a key is pressed, so it is read before the "k", and the box only
    // after it.
    h.type("<f1><f2><f3>").probe([&] {
        heading = h.text(1);
        reason = h.text(3);
        press = h.text(5);
    });
    h.type("k").probe([&] { rows = h.lower(); });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(heading, "Type exit to return");
    EXPECT_EQ(reason, h.shell.problem);
    EXPECT_EQ(press, "Press any key to continue");
    expectRows(rows, configRows({}), "after the failed shell");
}

TEST(ConfigurationScreen, InDemoThePortRowIsBlankAndF2IsRefused) {
    Config h;
    std::vector<std::string> before, refused, after;
    // The "k" passes the demonstration's opening screen; the talk screen and F1 come after it.
    h.type("k<f1><f2>").probe([&] { before = h.lower(); });
    h.type("<f2>").probe([&] { refused = h.lower(); });
    h.type("s").probe([&] { after = h.lower(); });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    ConfigValues demo;
    demo.port = " ,    , , , ";
    expectRows(before, configRows(demo), "demo");
    std::vector<std::string> withMessage = configRows(demo);
    // Entry 8 is screen row 23, and the 24 characters of the message fill columns 56 to 79 beside
    // the box. The row is put back when the next key redraws the screen.
    withMessage[8].replace(55, 24, "Disabled in Demo. Option");
    expectRows(refused, withMessage, "F2 in demo");
    demo.feedback = "Silent";
    expectRows(after, configRows(demo), "the next key redraws");
    EXPECT_EQ(h.speaker.beeps(), 1);
    // The demonstration opens no port, neither at the start nor after the refused F2.
    EXPECT_TRUE(h.link.opens.empty());
    EXPECT_EQ(h.session.settings.portSettingNumber, "9");
}

TEST(ConfigurationScreen, CountsShowTheListSizes) {
    Config h;
    h.writeFile("Macro.Lst", "");
    // A word takes two lines, itself and its phonetic spelling, so these six lines count as three
    // words.
    h.writeFile("Word.dic", crlfLines({"A", "a", "B", "b", "C", "c"}));
    std::vector<std::string> rows;
    h.type("<f1><f2>").probe([&] { rows = h.lower(); });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    ConfigValues v;
    v.macros = 0;
    v.words = 3;
    expectRows(rows, configRows(v), "counts");
    // Checked against a literal text as well, since the expected rows are put together by a
    // helper. The 25 characters from index 55 reach column 80, with blanks after the number.
    EXPECT_EQ(rows[1].substr(55), "Macros(1000 max)   = 0   ");
}

// The voice's choices stand on the free rows beside the box; everything the box places stays
// where it was. A hardware synthesizer's link names no voice: only prediction is shown.
TEST(ConfigurationScreen, TheVoicesChoicesStandBesideTheBoxAndMoveNothing) {
    for (const std::string voice : {"espeak:en", ""}) {
        Config h;
        h.link.voice = voice;
        std::vector<std::string> rows;
        h.type("<f1><f2>").probe([&] { rows = h.lower(); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0);
        ConfigValues v;
        v.voice = voice;
        expectRows(rows, configRows(v), "voice \"" + voice + "\"");
    }
}

TEST(ConfigurationScreen, CapsLockTogglesHere) {
    Config h;
    h.type("<f1><f2><caps>");
    // -1 is neither state, so the check for 1 also shows that the probe ran between the two
    // presses.
    int caps = -1;
    h.probe([&] { caps = h.session.shift.capsLockOn; });
    h.type("<caps><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(caps, 1);
    EXPECT_EQ(h.session.shift.capsLockOn, 0);
}

TEST(ConfigurationScreen, ChangedSettingsSurviveF10AndTheNextStart) {
    Config h;
    h.play("srqn<f7><esc>");
    const std::string saved = h.file("Voxline.cfg");
    // The scheme and the two numbers after the empty lines and beside them come back with a blank
    // on each side, though the first file had them without; the next start has to read this form.
    EXPECT_EQ(saved, crlfLines({"9", "1", "0", "R", " 1 ", " 0 ", "", "", "N", " 1 "}));

    Config next;
    // Replaces the default settings that the constructor has just written, so the second run
    // starts from the first one's file.
    next.writeFile("Voxline.cfg", saved);
    std::vector<std::string> rows;
    next.type("<f1><f2>").probe([&] { rows = next.lower(); });
    next.type("<esc><f10>");
    ASSERT_EQ(next.run(), 0);
    ConfigValues v;
    v.feedback = "Silent";
    v.macroMenu = "Quiet";
    v.hand = "Right";
    v.typomatic = "On";
    v.scheme = 1;
    expectRows(rows, configRows(v), "next start");
    // The saved Silent setting is in force from the start, without a key pressed on the
    // configuration screen.
    EXPECT_EQ(next.session.beepFlag, 0);
}

}  // namespace
}  // namespace voxline
