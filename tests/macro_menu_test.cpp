// SPDX-License-Identifier: GPL-3.0-or-later
// The macro menu on the headless platform: keys in, rows of the screen, bytes sent and the
// macro file written at F10.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

const std::string nul(1, '\0');

// A run with the standard files (the macro T "the", the corrected word WINE "wyne") and the
// given menu mode ("1" Vocal, "0" Quiet) and hand.
struct MenuRun : Headless {
    explicit MenuRun(const std::string& mode = "1", const std::string& hand = "L") {
        writeStandardFiles("1", hand);
        writeFile("Voxline.cfg", crlfLines({"9", "2", mode, hand, "3", "0", "", "", "O", "1"}));
    }
    const MacroList& macros() const { return session.macros; }
    void writeMacros(const MacroList& list) {
        std::vector<std::string> lines;
        for (const Macro& m : list) lines.insert(lines.end(), {m.macroKey, m.phrase, m.spokenForm});
        writeFile("Macro.Lst", crlfLines(lines));
    }
    std::string macroFile() const { return file("Macro.Lst"); }
};

std::string macroLines(const MacroList& list) {
    std::vector<std::string> lines;
    for (const Macro& m : list) lines.insert(lines.end(), {m.macroKey, m.phrase, m.spokenForm});
    return crlfLines(lines);
}

// The stored tune: four notes of one clock tick each, 1000, 700, 500 and 400 Hz, in a row.
bool playedStoredTune(const std::vector<testing::Tone>& tones) {
    const std::vector<testing::Tone> tune = {{1000, 1}, {700, 1}, {500, 1}, {400, 1}};
    return std::search(tones.begin(), tones.end(), tune.begin(), tune.end()) != tones.end();
}

TEST(MacroMenu, TheLetterTypedOpensTheMenuAndANewMacroIsStored) {
    MenuRun h;
    h.type("so<space>h<lalt>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro = h");
        EXPECT_EQ(h.row(19).substr(9, 12), " Macro Menu ");
        EXPECT_EQ(h.row(19).substr(44, 23), " Vocal option selected ");
        EXPECT_EQ(h.row(24), std::string(80, '\xCD'));
        EXPECT_EQ(h.text(25), "  <Esc>-Return     <F1>-Help");
        EXPECT_EQ(h.text(1), "So h");
    });
    h.type("i<enter>hi there<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(21), "Enter Phrase or word = hi there");
        EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
    });
    h.type("y");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "So h");  // the sentence stays
        // The macros of the letter, as the recall Shift shows them, under the typed letter.
        EXPECT_EQ(h.text(2), "   hi     hi there");
        EXPECT_EQ(h.text(3), "");
        EXPECT_EQ(h.text(24).substr(60), " <HOME>-Save memo \xCD\xCD");
        EXPECT_EQ(h.text(25).substr(0, 10), "<Esc>-Clr ");
        EXPECT_EQ(h.screen.cursorRow(), 1);
        EXPECT_EQ(h.screen.cursorColumn(), 5);
    });
    h.type("<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.macroFile(), macroLines({{"HI", "hi there", "hi there"}, {"T", "the", "the"}}));
    // The check spoke the phrase; the line went on with the word typed before the menu.
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"hi there \r", "so h \r"}));
    EXPECT_EQ(h.speaker.count(1000), 1);  // the stored tune
    EXPECT_EQ(h.speaker.count(400), 1);
}

TEST(MacroMenu, PhrasesGiveTheirSpokenForms) {
    struct Case {
        const char* phraseKeys;
        const char* shown;  // row 21 after the prompt
        std::string phrase, spoken;
    };
    const Case cases[] = {
        {"red wine", "red wine", "red wine", "red wyne"},
        {"red Wine", "red wine", "red Wine", "red Wine"},  // only small letters are corrected
        {"wine.", "wine.", "wine.", "wine."},
        {"i am", "I am", "I am", "I am"},
        {"buy 20 cups", "buy 20 cups", "buy 20 cups", "buy twenty  cups"},  // written as typed
        {"ab cd <bs><bs>x", "ab cx", "ab cx", "ab cx"},  // BACKSPACE trims the built phrase
        // BACKSPACE into a finished word takes it back as shown; its end reads it again.
        {"at 12 <bs><bs>3 pm", "at 13 pm", "at 13 pm", "at  thirteen  pm"},
        {"the wine <bs><bs>d is cold", "the wind is cold", "the wind is cold", "the wind is cold"},
        {"red 45 wine <bs><bs><bs><bs><bs><bs><bs><bs>6 bus", "red 6 bus", "red 6 bus",
         "red 6 bus"},
        {"ab1<bs>c", "abc", "abc", "abc"},  // a digit erased leaves the word
        {"go<right>on", "go on", "go" + nul + "on", "go" + nul + "on"},  // joined words
        {"hi<space><space>there", "hi  there", "hi  there", "hi  there"},
        // Words with digits, as the talk screen speaks them (12 is " twelve ", 45 "4t5").
        {"mp3 b12 a4", "mp3 b12 a4", "mp3 b12 a4", "mp3 b12 a4"},
        {"covid19 2nd x1y2", "covid19 2nd x1y2", "covid19 2nd x1y2", "covid19 2nd x1y2"},
        {"12x<bs> 45.", "12 45.", "12 45.", " twelve  4t5."},
        {"007 3.5", "007 3.5", "007 3.5", "007 3.5"},
        {"2<right>cats", "2 cats", "2" + nul + "cats", "2" + nul + "cats"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phraseKeys);
        MenuRun h;
        h.type("q<lalt>z<enter>").type(c.phraseKeys).type("<enter>");
        h.probe([&] { EXPECT_EQ(h.text(21), std::string("Enter Phrase or word = ") + c.shown); });
        h.type("y");
        h.run();
        ASSERT_EQ(h.macros().size(), 2u);
        EXPECT_EQ(h.macros()[0].macroKey, "QZ");
        EXPECT_EQ(h.macros()[0].phrase, c.phrase);
        EXPECT_EQ(h.macros()[0].spokenForm, c.spoken);
    }
}

TEST(MacroMenu, ANoAtTheCheckAsksForThePhraseAgain) {
    MenuRun h;
    h.type("q<lalt><enter>first<enter>n");
    h.probe([&] { EXPECT_EQ(h.text(21), "Enter Phrase or word ="); });
    h.type("second<enter>y");
    h.run();
    EXPECT_EQ(h.macros()[0], (Macro{"Q", "second", "second"}));
}

TEST(MacroMenu, AnExistingKeyOffersChangeDeleteAndLeave) {
    const MacroList start = {{"A", "apple", "apple"},
                             {"B", "banana", "banana"},
                             {"C", "cherry", "cherry"},
                             {"D", "date", "date"}};
    struct Case {
        const char* keys;
        MacroList saved;
    };
    const Case cases[] = {
        {"l", start},
        // Delete: the last entry takes the freed place, and the file shows it so.
        {"d", {{"A", "apple", "apple"}, {"D", "date", "date"}, {"C", "cherry", "cherry"}}},
        // Change and ESC at the phrase prompt: the old macro stays deleted.
        {"c<esc>", {{"A", "apple", "apple"}, {"D", "date", "date"}, {"C", "cherry", "cherry"}}},
        {"c<esc><esc>",
         {{"A", "apple", "apple"}, {"D", "date", "date"}, {"C", "cherry", "cherry"}}},
        {"cblue<enter>y",
         {{"A", "apple", "apple"},
          {"B", "blue", "blue"},
          {"C", "cherry", "cherry"},
          {"D", "date", "date"}}},
        {"<esc>", start},
        {"xz<f2>", start},  // other keys are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun h;
        h.writeMacros(start);
        h.type("b<lalt><enter>");
        h.probe([&] {
            EXPECT_EQ(h.text(21), "<C>hange - <D>elete - <L>eave");
            EXPECT_EQ(h.link.sent, std::vector<std::string>{"banana\r"});
        });
        h.type(c.keys).type("<esc><f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_EQ(h.macroFile(), macroLines(c.saved));
        // Delete plays the stored tune; leaving plays none.
        const std::string keys = c.keys;
        if (keys == "d") {
            EXPECT_TRUE(playedStoredTune(h.speaker.tones));
        }
        if (keys == "l" || keys == "<esc>") {
            EXPECT_EQ(h.speaker.count(1000), 0);
        }
    }
}

TEST(MacroMenu, TheNextStoreSortsTheListADeletionDisturbed) {
    MenuRun h;
    h.writeMacros({{"A", "a", "a"}, {"B", "b", "b"}, {"C", "c", "c"}, {"D", "d", "d"}});
    h.type("b<lalt><enter>d");  // A D C
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.macroFile(), macroLines({{"A", "a", "a"}, {"D", "d", "d"}, {"C", "c", "c"}}));

    MenuRun again;
    again.writeFile("Macro.Lst", h.macroFile());
    again.type("e<lalt><enter>e<enter>y<esc><f10>");
    ASSERT_EQ(again.run(), 0);
    EXPECT_EQ(again.macroFile(),
              macroLines({{"A", "a", "a"}, {"C", "c", "c"}, {"D", "d", "d"}, {"E", "e", "e"}}));
}

TEST(MacroMenu, QuietModeSendsNothingUntilEnter) {
    MenuRun h("0");
    h.type("t<lalt>");
    h.probe([&] { EXPECT_EQ(h.row(19).substr(44, 23), " Quiet option selected "); });
    h.type("<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Phrase = < THE >");
        EXPECT_TRUE(h.link.sent.empty());
    });
    h.type("<enter>");
    h.probe([&] { EXPECT_EQ(h.link.sent, std::vector<std::string>{"the\r"}); });
    h.type("l<space>h<lalt>i<enter>hi wine<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(21), "Enter Phrase or word = hi wine < HI WINE >");
        EXPECT_EQ(h.text(22), "Entered correctly (y/n)?");
        EXPECT_EQ(h.link.sent.size(), 1u);
    });
    h.type("<enter>");
    h.probe([&] { EXPECT_EQ(h.link.sent.back(), "hi wyne \r"); });
    h.type("y");
    h.run();
    EXPECT_EQ(h.link.sent.size(), 2u);
    EXPECT_EQ(h.speaker.count(1000), 0);  // no tune in Quiet mode
    EXPECT_EQ(h.macros()[0], (Macro{"HI", "hi wine", "hi wyne"}));
}

TEST(MacroMenu, DemoModeShowsTheTextsAndWritesNothingToTheLink) {
    MenuRun h;
    h.type("k");  // ends the demonstration banner
    h.type("t<lalt><enter>");
    h.probe([&] { EXPECT_EQ(h.text(21), "<C>hange - <D>elete - <L>eave"); });
    h.type("<enter>l<space>h<lalt><enter>hi there<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(21), "Enter Phrase or word = hi there < HI THERE >");
        EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
    });
    h.type("<enter>y");
    h.run({"/S"});
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.macros()[0], (Macro{"H", "hi there", "hi there"}));
}

TEST(MacroMenu, DemoModeAnnouncesAnExistingMacroAfterTheKey) {
    MenuRun h;
    h.type("kt<lalt><enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro = t < THE >");
        EXPECT_EQ(h.text(21), "<C>hange - <D>elete - <L>eave");
    });
    h.run({"/S"});
    EXPECT_TRUE(h.link.sent.empty());
}

// Leave, Delete and a store end with the recall list of the letter; until the instant-talk list
// is drawn again, TAB and Ctrl are refused.
TEST(MacroMenu, AfterTheMenuTheRecallListRefusesTabAndCtrl) {
    for (const char* keys : {"t<lalt><enter>l<tab>", "t<lalt><enter>l<lctrl>"}) {
        SCOPED_TRACE(keys);
        MenuRun h;
        h.type(keys);
        h.probe([&] {
            EXPECT_EQ(h.text(2), "t      the");
            EXPECT_EQ(h.speaker.beeps(), 1);
            EXPECT_EQ(h.text(20), "");
            EXPECT_EQ(h.session.talk.wordListShown, 0);
        });
        h.type("<space><tab>");  // the word ends, the instant-talk list comes back
        h.probe([&] { EXPECT_EQ(h.text(20), "Word ="); });
        h.run();
    }
}

// What each way out leaves for the next visit and for the help.
TEST(MacroMenu, EachExitSetsThePrefillAndTheHelpPage) {
    struct Case {
        const char* keys;
        const char* prefill;
        int helpContext;
    };
    const Case cases[] = {
        {"h<lalt>i<esc>", "hi", 0},                     // ESC at the key prompt
        {"t<lalt><enter><esc>", "", 0},                 // ESC at the choice prompt
        {"h<lalt>q<enter>ab<esc>", "h", 0},             // ESC at the phrase prompt
        {"h<lalt>q<enter>ab<enter><esc>", "", 0},       // ESC at the check prompt
        {"h<lshift><lalt>q<enter>ab<enter>y", "h", 3},  // stored: the help page stays
        {"t<lshift><lalt><enter>l", "t", 3},            // Leave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun h;
        h.type(c.keys);
        h.probe([&] {
            EXPECT_EQ(h.text(20), "");
            EXPECT_EQ(h.session.talk.macroPrefill, c.prefill);
            EXPECT_EQ(h.session.talk.helpContext, c.helpContext);
        });
        h.run();
    }
}

TEST(MacroMenu, NothingTypedBeepsAndTheMenuStaysClosed) {
    MenuRun h;
    h.type("<lalt>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.text(19), "");
    EXPECT_EQ(h.session.talk.macroMenuUsed, 1);
}

TEST(MacroMenu, TheRightHandOpensItWithInsAndAltThenBeeps) {
    MenuRun h("1", "R");
    h.type("h<lalt>");
    h.probe([&] { EXPECT_EQ(h.text(20), ""); });
    h.type("<ins>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Enter Macro = h"); });
    h.type("<esc><lalt>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);  // Alt kept the menu's refusal
}

TEST(MacroMenu, EscAtTheKeyPromptKeepsTheKeyForTheNextVisit) {
    MenuRun h;
    h.type("h<lalt>ij<esc>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "");
        EXPECT_EQ(h.text(1), "H");
    });
    h.type("<lalt>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Enter Macro = hij"); });
    h.type("<bs><bs>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Enter Macro = h"); });
    h.type("<bs>");  // the first character: the menu starts afresh
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro =");
        EXPECT_EQ(h.session.macroMenu.entryKey, "");
    });
    h.run();
}

TEST(MacroMenu, KeysTheKeyPromptDoesNotTakeBeep) {
    MenuRun h;
    h.type("h<lalt>9,<f3>f2.<space>");
    h.probe([&] {
        EXPECT_EQ(h.speaker.beeps(), 3);
        EXPECT_EQ(h.session.macroMenu.entryKey, "HF2. ");
    });
    h.type("<lshift><rctrl>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 5);  // Shift and Ctrl alone only beep in the menu
}

// Caps Lock toggles how letters are shown; what is stored is as the keyboard delivered it.
TEST(MacroMenu, CapsLockShowsCapitalsInTheMenus) {
    MenuRun h;
    h.type("h<lalt><caps>i<enter>ab<caps>c<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro = hI");
        EXPECT_EQ(h.text(21), "Enter Phrase or word = ABc");
    });
    h.type("y<space><esc><tab><caps>w<caps>ine<enter>");
    h.probe([&] { EXPECT_EQ(h.text(20).substr(0, 11), "Word = Wine"); });
    h.run();
    EXPECT_EQ(h.macros()[0], (Macro{"HI", "abc", "abc"}));
}

TEST(MacroMenu, TypedFieldsStayWithinTheirRows) {
    MenuRun h;
    std::string many;
    for (int i = 0; i < 70; ++i) many += "k";
    h.type("a<lalt>").type(many);
    h.probe([&] {
        EXPECT_EQ(h.session.macroMenu.entryKey.size(), 65u);
        EXPECT_EQ(h.row(20), "Enter Macro = a" + std::string(64, 'k') + " ");
        EXPECT_EQ(h.text(21), "");
        EXPECT_EQ(h.speaker.beeps(), 6);
    });
    h.type("<enter>");
    std::string words;
    for (int i = 0; i < 40; ++i) words += "abcd<space>";
    h.type(words);
    h.probe([&] {
        EXPECT_EQ(h.row(21).substr(23, 56),
                  "abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd a");
        EXPECT_EQ(h.row(21)[79], ' ');                          // column 80 is never written
        EXPECT_EQ(h.text(23), "Phrase full - 135 characters");  // and nothing typed beyond
        EXPECT_EQ(h.row(19).substr(9, 12), " Macro Menu ");
    });
    h.type("<bs><bs>");
    h.run();
}

// The phrase field ends at column 79 of row 22; a key beyond it is refused with a word of why,
// which goes once there is room again.
TEST(MacroMenu, AFullPhraseSaysSo) {
    const int capacity = (79 - 24 + 1) + 79;  // row 21 from column 24, and row 22
    MenuRun h;
    h.type("a<lalt><enter>");
    for (int i = 0; i < capacity; ++i) h.type("b");
    h.type("b");
    h.probe([&] {
        EXPECT_EQ(h.text(23), "Phrase full - 135 characters");
        EXPECT_EQ(h.speaker.beeps(), 1);
        EXPECT_EQ(h.row(22), std::string(79, 'b') + " ");
        EXPECT_EQ(h.screen.cursorRow(), 22);
    });
    h.type("<bs>");
    h.probe([&] { EXPECT_EQ(h.text(23), ""); });
    h.type("<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(23), "Sound OK (y/n)?");
        EXPECT_EQ(h.link.sent, std::vector<std::string>{std::string(capacity - 1, 'b') + " \r"});
    });
    h.run();
    EXPECT_TRUE(h.source.exhausted());
}

// Rows 20 to 23 read as one text, without their trailing blanks.
std::string menuText(const Headless& h, int first, int last) {
    std::string all;
    for (int r = first; r <= last; ++r) all += h.row(r);
    while (!all.empty() && all.back() == ' ') all.pop_back();
    return all;
}

// A text longer than its row is seen whole, wrapped within the menu's rows, with the question
// below it and the frame in place: an existing macro in Quiet mode and in the demonstration, and
// the check of a long new phrase.
TEST(MacroMenu, LongTextsWrapWithinTheMenu) {
    std::string phrase;  // 95 characters
    while (phrase.size() < 95) phrase += "word" + std::to_string(phrase.size() % 10) + " ";
    phrase.resize(95);
    std::string upper = phrase;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string typed, typedUpper;  // 25 words of 4 letters: 124 characters
    for (int i = 0; i < 25; ++i) {
        typed += "abcd<space>";
        typedUpper += i == 0 ? "ABCD" : " ABCD";
    }
    struct Case {
        const char* mode;
        std::vector<std::string> args;
        const char* keys;
        std::string shown;
        int questionRow;
        const char* question;
    };
    const Case cases[] = {
        {"0", {}, "ll<lalt><enter>", "Phrase = < " + upper + " >", 22, "<C>hange"},
        {"1", {"/S"}, "kll<lalt><enter>", "Enter Macro = ll < " + upper + " >", 22, "<C>hange"},
        {"0", {}, "q<lalt><enter>", "", 23, "Entered correctly (y/n)?"},
        {"1", {"/S"}, "kq<lalt><enter>", "", 23, "Sound OK (y/n)?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MenuRun h(c.mode);
        h.writeMacros({{"LL", phrase, phrase}});
        h.type(c.keys);
        const bool check = c.shown.empty();
        if (check) h.type(typed).type("<enter>");
        h.probe([&] {
            const std::string want = check ? " < " + typedUpper + " >" : c.shown;
            EXPECT_EQ(menuText(h, check ? 21 : 20, c.questionRow - 1), want);
            EXPECT_EQ(h.text(c.questionRow).substr(0, std::string(c.question).size()), c.question);
            EXPECT_EQ(h.row(19).substr(9, 12), " Macro Menu ");
            EXPECT_EQ(h.row(24), std::string(80, '\xCD'));
        });
        if (check) {
            // No at the check asks again, the frame still whole.
            h.type("n");
            h.probe([&] {
                EXPECT_EQ(h.row(19).substr(9, 12), " Macro Menu ");
                EXPECT_EQ(h.text(21), "Enter Phrase or word =");
            });
        } else {
            h.type(
                "<enter>");  // the macro again: sent in Quiet mode too, shown nowhere in the demo
        }
        h.run(c.args);
        EXPECT_TRUE(h.source.exhausted());
        const bool sends = c.args.empty() && !check;
        EXPECT_EQ(h.link.sent,
                  sends ? std::vector<std::string>{phrase + "\r"} : std::vector<std::string>{});
    }
}

// RIGHT ARROW joins words within its phrase only: a SPACE, after a number too, ends the join,
// and the next visit starts with its words apart.
TEST(MacroMenu, AJoinEndsAtASpaceAndWithItsPhrase) {
    MenuRun h;
    h.type("q<lalt><enter>a<right>b<enter>y<space>");
    h.type("r<lalt><enter>2 cats<enter>y<space>");
    h.type("s<lalt><enter>3 4 dogs<enter>y<space>");
    h.type("u<lalt><enter>a<right>12 ab<enter>");
    h.probe([&] { EXPECT_EQ(h.text(21), "Enter Phrase or word = a 12 ab"); });
    h.type("y");
    h.run();
    EXPECT_TRUE(h.source.exhausted());
    ASSERT_EQ(h.macros().size(), 5u);
    EXPECT_EQ(h.macros()[0], (Macro{"Q", "a" + nul + "b", "a" + nul + "b"}));
    EXPECT_EQ(h.macros()[1], (Macro{"R", "2 cats", "2 cats"}));
    EXPECT_EQ(h.macros()[2], (Macro{"S", "3 4 dogs", "3 4 dogs"}));
    EXPECT_EQ(h.macros()[4], (Macro{"U", "a" + nul + "12 ab", "a" + nul + " twelve  ab"}));
}

// The phrase starts with no digits: those typed on the talk screen before Alt stay with the
// talk word, which goes on after the menu.
TEST(MacroMenu, DigitsTypedBeforeAltStayWithTheTalkWord) {
    for (const char* mode : {"1", "0"}) {
        SCOPED_TRACE(mode);
        MenuRun h(mode);
        h.type("room<space>x12<lalt><enter>hello there<enter>");
        h.probe([&] { EXPECT_EQ(h.row(21).substr(0, 34), "Enter Phrase or word = hello there"); });
        h.type("y<space>and<space>12<lalt><enter>hi 34<space><esc><enter><f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_EQ(h.macroFile(),
                  macroLines({{"T", "the", "the"}, {"X12", "hello there", "hello there"}}));
        // The check speaks the phrase (Vocal only); the talk word x12 is the new macro, and the
        // 12 of a phrase left by ESC is still a number.
        std::vector<std::string> want = {"room hello there and  twelve  \r"};
        if (std::string(mode) == "1") want.insert(want.begin(), "hello there \r");
        EXPECT_EQ(h.link.sent, want);
        EXPECT_EQ(h.text(1), "Room hello there and 12");
    }
}

TEST(MacroMenu, TheHelpComesBackToTheMenuWithTheKeySoFar) {
    MenuRun h;
    h.type("h<lalt>e<f1>");
    h.probe([&] { EXPECT_EQ(h.session.talk.helpContext, 1); });
    h.type("<esc>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Enter Macro = he"); });
    h.type("<enter><f3>");
    h.probe([&] { EXPECT_EQ(h.row(19).substr(9, 22), " Exceptions Word Menu "); });
    h.run();
}

// A list holding its capacity, or more from a file, takes no new macro; a change still works.
TEST(MacroMenu, AFullListRefusesANewMacroAndTheFileKeepsEveryEntry) {
    for (std::size_t count : {std::size_t{1000}, std::size_t{1003}}) {
        SCOPED_TRACE(count);
        MacroList full;
        for (std::size_t i = 0; i < count; ++i) {
            const std::string k = {'K', char('A' + i / 676), char('A' + i / 26 % 26),
                                   char('A' + i % 26)};
            full.push_back({k, "p", "p"});
        }
        MenuRun h;
        h.writeMacros(full);
        // Said at ENTER on the new key, before any of the phrase is typed.
        h.type("z<lalt><enter>");
        h.probe([&] {
            const std::string want = "Macro list full - it holds " + std::to_string(count) +
                                     " macros" + (count > 1000 ? ", more than 1000" : "") +
                                     "  (Press any key)";
            EXPECT_EQ(h.text(21), want);
            EXPECT_EQ(h.speaker.beeps(), 1);
        });
        h.type("<space>");  // the key that takes the message away
        h.probe([&] { EXPECT_EQ(h.text(21), ""); });
        // The recall list of the letter is shown; SPACE ends the word and ESC the line.
        h.type("<space><esc>k<lalt>aaa<enter>cnew<enter>y<esc><f10>");
        ASSERT_EQ(h.run(), 0);
        full[0].phrase = full[0].spokenForm = "new";
        EXPECT_EQ(h.macros().size(), count);
        const std::string saved = h.macroFile(), want = macroLines(full);
        const auto diff = std::mismatch(saved.begin(), saved.end(), want.begin(), want.end());
        EXPECT_TRUE(saved == want)
            << "the saved file differs from byte " << (diff.first - saved.begin()) << ": "
            << saved.substr(static_cast<std::size_t>(diff.first - saved.begin()), 40);
    }
}

// The prefill is printed whole after "Enter Macro = ": 14 + 65 characters fill row 20 to
// column 79.
TEST(MacroMenu, A65CharacterPrefillIsShownWhole) {
    MenuRun h;
    std::string word;
    for (int i = 0; i < 65; ++i) word += static_cast<char>('a' + i % 26);
    h.type(word + "<lalt>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Enter Macro = " + word);
        EXPECT_EQ(h.screen.cursorRow(), 20);
        EXPECT_EQ(h.screen.cursorColumn(), 14 + 65 + 1);
    });
    h.run();
}

}  // namespace
}  // namespace voxline
