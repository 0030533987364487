// SPDX-License-Identifier: GPL-3.0-or-later
// The corrected-words menu on TAB and the corrected-words list on Ctrl, on the headless
// platform: keys in, rows of the screen, bytes sent and the word file written at F10.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

struct WordRun : Headless {
    explicit WordRun(const std::string& mode = "1") {
        writeStandardFiles("1");
        writeFile("Voxline.cfg", crlfLines({"9", "2", mode, "L", "3", "0", "", "", "O", "1"}));
    }
    void writeWords(const ExceptionList& list) {
        std::vector<std::string> lines;
        for (const ExceptionWord& w : list) lines.insert(lines.end(), {w.word, w.phoneticSpelling});
        writeFile("Word.dic", crlfLines(lines));
    }
    const ExceptionList& words() const { return session.words; }
};

std::string wordLines(const ExceptionList& list) {
    std::vector<std::string> lines;
    for (const ExceptionWord& w : list) lines.insert(lines.end(), {w.word, w.phoneticSpelling});
    return crlfLines(lines);
}

// The stored tune: four notes of one clock tick each, 1000, 700, 500 and 400 Hz, in a row.
bool playedStoredTune(const std::vector<testing::Tone>& tones) {
    const std::vector<testing::Tone> tune = {{1000, 1}, {700, 1}, {500, 1}, {400, 1}};
    return std::search(tones.begin(), tones.end(), tune.begin(), tune.end()) != tones.end();
}

TEST(WordMenu, ANewWordIsSpokenCorrectedCheckedAndStored) {
    WordRun h;
    h.writeWords({{"ZOO", "zu"}});
    h.type("hello<space><tab>");
    h.probe([&] {
        EXPECT_EQ(h.row(19).substr(9, 22), " Exceptions Word Menu ");
        EXPECT_EQ(h.text(20), "Word =");
        EXPECT_EQ(h.text(25), "  <Esc>-Return     <F1>-Help");
        EXPECT_EQ(h.text(1), "Hello");
        EXPECT_EQ(h.text(16), "");  // the instant-talk rows make way for the menu
    });
    h.type("Wine<enter>");
    h.probe([&] {
        EXPECT_EQ(h.link.sent, std::vector<std::string>{"WINE\r"});
        EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word =");
    });
    h.type("wyne<enter>");
    h.probe([&] {
        EXPECT_EQ(h.link.sent.back(), "wyne\r");
        EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word = wyne");
        EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
        EXPECT_EQ(h.screen.cursorColumn(), 17);
    });
    h.type("y");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "");  // the talk screen starts afresh
        EXPECT_EQ(h.session.talk.talkLine, "");
        EXPECT_EQ(h.text(16).substr(2, 19), " Instant Talk Keys ");
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.file("Word.dic"), wordLines({{"WINE", "wyne"}, {"ZOO", "zu"}}));
    EXPECT_EQ(h.speaker.count(700), 1);  // the stored tune
}

TEST(WordMenu, AStoredWordOffersChangeDeleteAndLeave) {
    const ExceptionList start = {{"ANT", "ant"}, {"BEE", "bee"}, {"WINE", "wyne"}, {"ZOO", "zu"}};
    struct Case {
        const char* keys;
        ExceptionList saved;
    };
    const Case cases[] = {
        {"l", start},
        {"<enter>xl", start},
        // Delete: the last entry takes the freed place, and the file shows it so.
        {"d", {{"ANT", "ant"}, {"BEE", "bee"}, {"ZOO", "zu"}}},
        {"cwain<enter>y", {{"ANT", "ant"}, {"BEE", "bee"}, {"WINE", "wain"}, {"ZOO", "zu"}}},
        {"cwain<enter>n<esc>", {{"ANT", "ant"}, {"BEE", "bee"}, {"ZOO", "zu"}}},
        {"c<esc>", {{"ANT", "ant"}, {"BEE", "bee"}, {"ZOO", "zu"}}},
        {"<esc>", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WordRun h;
        h.writeWords(start);
        h.type("<tab>wine<enter>");
        h.probe([&] {
            EXPECT_EQ(h.text(21), "<C>hange - <D>elete - <L>eave");
            EXPECT_EQ(h.link.sent, std::vector<std::string>{"wyne\r"});
        });
        h.type(c.keys).type("<f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_EQ(h.file("Word.dic"), wordLines(c.saved));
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

TEST(WordMenu, TheNextStoreSortsTheListADeletionDisturbed) {
    WordRun h;
    h.writeWords({{"ANT", "ant"}, {"BEE", "bee"}, {"CAT", "kat"}, {"DOG", "dog"}});
    h.type("<tab>bee<enter>d<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.file("Word.dic"), wordLines({{"ANT", "ant"}, {"DOG", "dog"}, {"CAT", "kat"}}));

    WordRun again;
    again.writeFile("Word.dic", h.file("Word.dic"));
    again.type("<tab>elk<enter>elk<enter>y<f10>");
    ASSERT_EQ(again.run(), 0);
    EXPECT_EQ(again.file("Word.dic"),
              wordLines({{"ANT", "ant"}, {"CAT", "kat"}, {"DOG", "dog"}, {"ELK", "elk"}}));
}

TEST(WordMenu, EscAtTheChoicePromptKeepsTheSentenceAndTheWord) {
    WordRun h;
    h.type("good<space><tab>wine<enter><esc>");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "Good");
        EXPECT_EQ(h.text(20), "");
        EXPECT_EQ(h.session.talk.talkLine, "good ");
        EXPECT_EQ(h.screen.cursorRow(), 1);
        EXPECT_EQ(h.screen.cursorColumn(), 6);  // where TAB was pressed, after "Good "
    });
    h.type("<tab>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Word = wine"); });
    h.run();
}

TEST(WordMenu, EscAtTheOtherPromptsClearsTheTalkScreen) {
    for (const char* keys :
         {"<tab>wi<esc>", "<tab>vine<enter>vain<esc>", "<tab>vine<enter>vain<enter><esc>"}) {
        SCOPED_TRACE(keys);
        WordRun h;
        h.type("good<space>").type(keys);
        h.probe([&] {
            EXPECT_EQ(h.text(1), "");
            EXPECT_EQ(h.text(20), "");
            EXPECT_EQ(h.session.talk.talkLine, "");
            EXPECT_EQ(h.session.talk.helpContext, 0);
        });
        h.type("<tab>");
        h.probe([&] { EXPECT_EQ(h.text(20), "Word ="); });
        h.run();
        EXPECT_EQ(h.words(), (ExceptionList{{"WINE", "wyne"}}));
    }
}

TEST(WordMenu, KeysTheMenuDoesNotTakeBeep) {
    WordRun h;
    h.type("<tab><space>d2o'g<bs>x<enter>");
    h.probe([&] {
        EXPECT_EQ(h.text(20), "Word = do'x");
        EXPECT_EQ(h.speaker.beeps(), 1);  // the digit; the leading SPACE only clicks
    });
    h.type("dox<enter>");
    h.type("5");
    h.probe([&] {
        EXPECT_EQ(h.speaker.beeps(), 2);
        EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
    });
    h.run();
}

TEST(WordMenu, AnEmptyPhoneticSpellingSpeaksTheWordAgain) {
    WordRun h;
    h.type("<tab>vine<enter><enter>");
    h.run();
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"VINE\r", "VINE\r"}));
    EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word =");
}

TEST(WordMenu, QuietModeShowsItsMessageAndTheKeyGoesToTheTalkScreen) {
    WordRun h("0");
    h.type("ab<space><tab>");
    h.probe([&] {
        EXPECT_EQ(h.text(2), " Word menu disabled - Quiet operation selected");
        EXPECT_EQ(h.text(3), "             (Press any key)");
    });
    h.type("x");
    h.probe([&] {
        EXPECT_EQ(h.text(2), "");
        EXPECT_EQ(h.text(1), "Ab x");  // the key goes on where the sentence ends
        EXPECT_EQ(h.text(16).substr(2, 19), " Instant Talk Keys ");
    });
    h.run();
    EXPECT_TRUE(h.link.sent.empty());
}

// Every way out that clears the talk text forgets the half-typed word with it: what is typed
// next is heard as it is seen.
TEST(WordMenu, LeavingAfreshForgetsTheHalfTypedWord) {
    const char* ways[] = {
        "one two thr<tab><esc>",                        // ESC at the word prompt
        "one two thr<tab>wine<enter>l",                 // Leave
        "one two thr<tab>vine<enter><esc>",             // ESC at the phonetic prompt
        "one two thr<tab>vine<enter>vain<enter><esc>",  // ESC at the sound check
        "one two thr<space>h<lalt><enter><f3><esc>",    // F3 from the macro menu's phrase
        "one two 12<tab><esc>",                         // digits pending
    };
    for (const char* keys : ways) {
        SCOPED_TRACE(keys);
        WordRun h;
        h.type(keys).type("x<enter>");
        h.probe([&] {
            EXPECT_EQ(h.text(1), "X");
            EXPECT_EQ(h.text(2), "");
            EXPECT_EQ(h.link.sent.back(), "x \r");
        });
        h.run();
        EXPECT_TRUE(h.source.exhausted());
    }
}

// The memo keeps what the screen shows and speaks that same text.
TEST(WordMenu, TheMemoAfterTheMenuIsWhatIsShown) {
    for (const char* clearing : {"one two <tab><esc>", "one two w<lctrl><esc>"}) {
        SCOPED_TRACE(clearing);
        WordRun h;
        h.type(clearing).type("three <home><home>");
        h.probe([&] { EXPECT_EQ(h.text(1), "three"); });
        h.type("<enter>");
        h.run();
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_EQ(h.link.sent, std::vector<std::string>{"three " + std::string(1, '\0') + " \r"});
    }
}

// Quiet mode: the message comes and goes below the sentence, which stays as it was, and the
// word goes on where it stopped; on the last talk row too, where the message lies over the
// instant-talk rows.
TEST(WordMenu, QuietModeKeepsTheSentenceAndTheCursor) {
    struct Case {
        std::string before;
        int row;
        std::string shown;
        std::string heard;
    };
    std::string down;
    for (int i = 0; i < 14; ++i) down += "<down>";
    const Case cases[] = {
        {"one two thr", 1, "One two thrx", "one two thrx \r"},
        {down + "thr", 15, "Thrx", "thrx \r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        WordRun h("0");
        std::vector<Cell> below;
        h.type(c.before);
        h.probe([&] {
            for (int r = c.row + 1; r <= c.row + 2; ++r)
                for (int col = 1; col <= 80; ++col) below.push_back(h.screen.cell(r, col));
        });
        h.type("<tab>");
        h.probe([&] {
            EXPECT_EQ(h.text(c.row + 1), " Word menu disabled - Quiet operation selected");
            EXPECT_EQ(h.text(c.row), c.shown.substr(0, c.shown.size() - 1));
        });
        h.type("x");
        h.probe([&] {
            std::vector<Cell> now;
            for (int r = c.row + 1; r <= c.row + 2; ++r)
                for (int col = 1; col <= 80; ++col) now.push_back(h.screen.cell(r, col));
            EXPECT_TRUE(now == below) << "the rows below the sentence are not as they were";
            EXPECT_EQ(h.text(c.row), c.shown);
        });
        h.type("<enter>");
        h.run();
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_EQ(h.link.sent, std::vector<std::string>{c.heard});
    }
}

// ESC at the choice prompt puts the cursor back where TAB was pressed, after a visit to the
// help too, so that typing goes on at the end of the sentence.
TEST(WordMenu, EscAtTheChoicePromptReturnsWhereTabWasPressed) {
    for (const char* menuKeys :
         {"wine<enter><esc>", "<f1><esc>wine<enter><esc>", "wine<enter><f1><esc><enter><esc>"}) {
        SCOPED_TRACE(menuKeys);
        WordRun h;
        h.type("we like wi<tab>").type(menuKeys);
        h.probe([&] {
            EXPECT_EQ(h.screen.cursorRow(), 1);
            EXPECT_EQ(h.screen.cursorColumn(), 11);  // after the 10 characters of "We like wi"
        });
        h.type("ne<enter>");
        h.probe([&] { EXPECT_EQ(h.text(1), "We like wine"); });
        h.run();
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_EQ(h.link.sent.back(), "we like wyne \r");
    }
}

// The memo's own keys come with the memo; the state they leave is set here.
TEST(WordMenu, RefusedWithAMemoShown) {
    WordRun h;
    h.type("a").probe([&] { h.session.memo.memoShown = 1; });
    h.type("<tab>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.text(20), "");
}

TEST(WordMenu, DemoModeShowsTheTextsAndWritesNothingToTheLink) {
    WordRun h;
    h.type("k<tab>vine<enter>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Word = vine < VINE >"); });
    h.type("vain<enter>");
    h.probe([&] { EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word = vain < VAIN >"); });
    h.type("<enter>y<tab>vine<enter>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Word = vine < VAIN >"); });
    h.type("<enter>l");
    h.run({"/S"});
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.words(), (ExceptionList{{"VINE", "vain"}, {"WINE", "wyne"}}));
}

TEST(WordMenu, AFullListRefusesANewWordAndTheFileKeepsEveryEntry) {
    for (std::size_t count : {std::size_t{500}, std::size_t{502}}) {
        SCOPED_TRACE(count);
        ExceptionList full;
        for (std::size_t i = 0; i < count; ++i)
            full.push_back({{'W', char('A' + i / 26), char('A' + i % 26)}, "p"});
        WordRun h;
        h.writeWords(full);
        // Said at ENTER on the new word, before its spelling is typed; the sentence stays.
        h.type("so<space><tab>zed<enter>");
        h.probe([&] {
            const std::string want = "Word list full - it holds " + std::to_string(count) +
                                     " words" + (count > 500 ? ", more than 500" : "") +
                                     "  (Press any key)";
            EXPECT_EQ(h.text(21), want);
            EXPECT_TRUE(h.link.sent.empty());
            EXPECT_EQ(h.speaker.beeps(), 1);
        });
        h.type("<space>");  // the key that takes the message away
        h.probe([&] {
            EXPECT_EQ(h.text(1), "So");
            EXPECT_EQ(h.text(21), "");
        });
        h.type("<tab>waa<enter>cnew<enter>y<f10>");
        ASSERT_EQ(h.run(), 0);
        full[0].phoneticSpelling = "new";
        EXPECT_EQ(h.words().size(), count);
        EXPECT_TRUE(h.file("Word.dic") == wordLines(full)) << "the saved file differs";
    }
}

// In the demonstration a long spelling is seen whole: the stored one with the choice below it,
// and a new one at the check with its question below it.
TEST(WordMenu, DemoModeShowsLongSpellingsWhole) {
    const std::string spelling(70, 'p'), upper(70, 'P');
    WordRun h;
    h.writeWords({{"WINE", spelling}});
    h.type("k<tab>wine<enter>");
    h.probe([&] {
        EXPECT_EQ(h.row(20) + h.text(21), "Word = wine < " + upper + " >");
        EXPECT_EQ(h.text(22), "<C>hange - <D>elete - <L>eave");
    });
    h.type("c").type(spelling).type("<enter>");
    h.probe([&] {
        // Not room enough after the typed spelling: the check takes its rows.
        EXPECT_EQ(h.text(21), " < " + upper + " >");
        EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
        EXPECT_EQ(h.text(23), "");
    });
    h.type("y");
    h.run({"/S"});
    EXPECT_TRUE(h.source.exhausted());
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_EQ(h.words(), (ExceptionList{{"WINE", spelling}}));
}

// The demonstration text of a new word stays whole on the word's row while the phonetic prompt
// is used below it: after the word when "Word = ", the word and " < WORD >" fit in 80 columns,
// else in the word's place. Said once more (ENTER on no spelling), it is seen the same.
TEST(WordMenu, DemoModeShowsALongNewWordWhole) {
    for (std::size_t length : {std::size_t{30}, std::size_t{40}, std::size_t{72}}) {
        SCOPED_TRACE(length);
        const std::string word(length, 'q'), upper(length, 'Q');
        const std::string shown = " < " + upper + " >";
        const std::string want = 7 + length + shown.size() <= 80 ? "Word = " + word + shown : shown;
        WordRun h;
        const auto announced = [&] {
            EXPECT_EQ(h.text(20), want);
            EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word =");
            EXPECT_EQ(h.screen.cursorRow(), 21);
            EXPECT_EQ(h.screen.cursorColumn(), 35);
        };
        h.type("k<tab>").type(word).type("<enter>").probe(announced);
        h.type("<enter>").probe(announced);
        h.type("kyu<enter>");
        h.probe([&] {
            EXPECT_EQ(h.text(20), want);
            EXPECT_EQ(h.text(21), "Enter Phonetic spelling of word = kyu < KYU >");
            EXPECT_EQ(h.text(22), "Sound OK (y/n)?");
        });
        h.type("y<f10>");
        ASSERT_EQ(h.run({"/S"}), 0);
        EXPECT_TRUE(h.link.sent.empty());
        EXPECT_EQ(h.words(), (ExceptionList{{upper, "kyu"}, {"WINE", "wyne"}}));
    }
}

TEST(WordMenu, TheHelpComesBackToTheMenuWithTheWordSoFar) {
    WordRun h;
    h.type("<tab>wi<f1>");
    h.probe([&] { EXPECT_EQ(h.session.talk.helpContext, 4); });
    h.type("<esc>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Word = wi"); });
    h.type("ne<enter>");
    h.probe([&] { EXPECT_EQ(h.text(21), "<C>hange - <D>elete - <L>eave"); });
    h.run();
}

TEST(WordMenu, F3AtThePhrasePromptOpensIt) {
    WordRun h;
    h.type("h<lalt><enter>a<f3>");
    h.probe([&] { EXPECT_EQ(h.text(20), "Word ="); });
    h.run();
}

// ---- the corrected-words list ----

TEST(WordList, CtrlAfterOneLetterListsTheWordsAndCtrlAgainGivesTheLineBack) {
    WordRun h;
    h.writeWords({{"WINE", "wyne"}, {"ANT", "ant"}, {"WATERPROOFINGSTUFF", "wp"}});
    h.type("hello<space>w<lctrl>");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "W");
        EXPECT_EQ(h.text(2), "wine            wyne");
        EXPECT_EQ(h.text(3), "waterproofingstuwp");  // a long word is partly overwritten
        EXPECT_EQ(h.text(4), "");
        EXPECT_FALSE(h.screen.cursorVisible());
        EXPECT_EQ(h.session.talk.helpContext, 2);
    });
    h.type("a<space>");  // typing is refused while the list is shown
    h.probe([&] {
        EXPECT_EQ(h.speaker.beeps(), 2);
        EXPECT_EQ(h.text(2), "wine            wyne");
    });
    // The list covered the line: Ctrl again gives it back where it was, with the word.
    h.type("<lctrl>");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "Hello w");
        for (int r = 2; r <= 15; ++r) EXPECT_EQ(h.text(r), "") << r;
        EXPECT_EQ(h.text(16).substr(2, 19), " Instant Talk Keys ");
        EXPECT_EQ(h.session.talk.wordListShown, 0);
        EXPECT_EQ(std::pair(h.screen.cursorRow(), h.screen.cursorColumn()), std::pair(1, 8));
    });
    h.type("ord<enter>");
    h.run();
    EXPECT_EQ(h.text(1), "Hello word");
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hello word \r"});
}

TEST(WordList, WithMoreWordsThanRowsTheLast22Stay) {
    ExceptionList many;
    for (int i = 0; i < 30; ++i)
        many.push_back({"W" + std::to_string(100 + i), "p" + std::to_string(i)});
    WordRun h;
    h.writeWords(many);
    h.type("w<lctrl>");
    h.probe([&] {
        for (int r = 1; r <= 22; ++r) {
            const int i = 8 + r - 1;
            std::string want = "w" + std::to_string(100 + i);
            want.resize(16, ' ');
            EXPECT_EQ(h.text(r), want + "p" + std::to_string(i)) << r;
        }
        EXPECT_EQ(h.text(23), "");
    });
    h.run();
}

TEST(WordList, CtrlThatShowsNothing) {
    struct Case {
        const char* keys;
        int beeps;
    };
    const Case cases[] = {
        {"<lctrl>", 1},    // nothing typed
        {"wi<lctrl>", 0},  // two letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WordRun h;
        h.writeFile("Voxline.cfg",
                    crlfLines({"9", "2", "1", "L", "3", "1", "memo", "memo", "O", "1"}));
        h.type(c.keys);
        h.run();
        EXPECT_EQ(h.speaker.beeps(), c.beeps);
        EXPECT_EQ(h.session.talk.wordListShown, 0);
    }
}

TEST(WordList, WhileItIsShownTheTalkScreenRefusesItsKeys) {
    const char* refused[] = {"1",       ".",     "<home>",  "<del>",    "<f2>",  "<f8>",
                             "<f9>",    "<ins>", "<right>", "<down>",   "<bs>",  "<enter>",
                             "<space>", "a",     ";",       "<lshift>", "<lalt>"};
    for (const char* key : refused) {
        SCOPED_TRACE(key);
        WordRun h;
        h.type("w<lctrl>").type(key);
        h.probe([&] {
            EXPECT_EQ(h.speaker.beeps(), 1);
            EXPECT_EQ(h.text(2), "wine            wyne");
            EXPECT_EQ(h.session.talk.wordListShown, 1);
        });
        h.run();
        EXPECT_TRUE(h.link.sent.empty());
    }
}

TEST(WordList, QuietModeTabRemovesTheList) {
    WordRun h("0");
    h.type("w<lctrl><tab>");
    h.probe([&] { EXPECT_EQ(h.text(3), "             (Press any key)"); });
    h.type("x");
    h.probe([&] {
        EXPECT_EQ(h.text(2), "");
        EXPECT_EQ(h.session.talk.wordListShown, 0);
        EXPECT_EQ(h.text(16).substr(2, 19), " Instant Talk Keys ");
    });
    h.run();
}

TEST(WordList, CtrlWhileTheRecallListIsShownOnlyBeeps) {
    WordRun h;
    h.type("w<lshift>");
    h.probe([&] { EXPECT_EQ(h.session.talk.macroListShown, 1); });
    h.type("<lctrl>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.session.talk.wordListShown, 0);
    EXPECT_EQ(h.text(2), "");  // no list of words
}

TEST(WordList, CtrlWithAMemoShownOnlyBeeps) {
    WordRun h;
    h.type("a").probe([&] { h.session.memo.memoShown = 1; });
    h.type("<bs>w<lctrl>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.speaker.count(600), 3);  // the clicks of the three keys, none for Ctrl
    EXPECT_EQ(h.session.talk.wordListShown, 0);
}

TEST(WordList, EscRemovesTheListAndTheLine) {
    WordRun h;
    h.type("so<space>w<lctrl><esc>");
    h.probe([&] {
        EXPECT_EQ(h.text(1), "");
        EXPECT_EQ(h.text(16).substr(2, 19), " Instant Talk Keys ");
        EXPECT_EQ(h.session.talk.wordListShown, 0);
        EXPECT_EQ(h.session.talk.talkLine, "");
    });
    h.type("ok<enter>");
    h.run();
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"ok \r"});
}

TEST(WordList, TabOpensTheMenuBelowTheListAndItsExitRemovesIt) {
    WordRun h;
    h.type("w<lctrl><tab>");
    h.probe([&] {
        EXPECT_EQ(h.text(2), "wine            wyne");
        EXPECT_EQ(h.text(20), "Word =");
    });
    h.type("wine<enter>l");
    h.probe([&] {
        EXPECT_EQ(h.text(2), "");
        EXPECT_EQ(h.session.talk.wordListShown, 0);
    });
    h.run();
}

}  // namespace
}  // namespace voxline
