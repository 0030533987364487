// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editing/line_speaking.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

// A run that has been here before: the files exist and the port is confirmed.
struct Talk : Headless {
    Talk() { writeStandardFiles("1"); }
};

TEST(TalkLoop, TypedLinesAreSentAsTheSynthesizerExpects) {
    const std::string nul(1, '\0');
    const std::pair<const char*, std::string> cases[] = {
        {"i like 2 wines<enter>", "I like 2 wynes \r"},
        {"WINES<enter>", "wynes \r"},
        {"cats<enter>", "cats \r"},
        {"end.<enter>", "end. " + nul + " \r"},
        {"t<space>ts.<enter>", "the thes. " + nul + " \r"},
        {"a<space><space>b<enter>", "a " + nul + "b \r"},
        {"s<enter>", "s \r"},
        {"S<enter>", "S \r"},
        {"i.<enter>", "I. " + nul + " \r"},
        {"16<enter>", "6 teen  \r"},
        {"f2<space><enter>", "f2 " + nul + " \r"},
        {"a<space>.<enter>", "a ." + nul + " \r"},
        {"a<space>?<enter>", "a ?? " + nul + " \r"},
        {"ab<bs>c<enter>", "ac \r"},
        {"12<bs>3<enter>", " thirteen  \r"},
        {"abc<esc>d<enter>", "d \r"},
        {"12<esc>hello<enter>", "hello \r"},
        {"go<right>on<enter>", "go on \r"},
        {"a<s-1>b<enter>", "a! b \r"},
        {"x<s-2>y<enter>", "x at y \r"},
        {"a<s-=>b<enter>", "a plus b \r"},
        {"1<s-=>1<enter>", "1 plus 1 \r"},
    };
    for (const auto& [keys, want] : cases) {
        Talk h;
        h.type(keys);
        h.run();
        ASSERT_EQ(h.link.sent.size(), 1u) << keys;
        EXPECT_EQ(h.link.sent[0], want) << keys;
    }
}

// ESC forgets the digits typed before it: what follows is sent as if they had never been typed,
// in the same word or the next.
TEST(TalkLoop, EscForgetsTheDigitsTypedBeforeIt) {
    const std::pair<const char*, const char*> cases[] = {
        {"5<esc>12:30<enter>", "12:30<enter>"},
        {"5<esc>7<enter>", "7<enter>"},
        {"34<esc>hello<space>9<enter>", "hello<space>9<enter>"},
    };
    const auto sent = [](const char* keys) {
        Talk h;
        h.type(keys);
        h.run();
        return h.link.sent;
    };
    for (const auto& [withEsc, without] : cases) {
        const std::vector<std::string> want = sent(without);
        ASSERT_EQ(want.size(), 1u) << without;
        EXPECT_EQ(sent(withEsc), want) << withEsc;
    }
}

// The talk loop sleeps until a key comes and then handles what came: keys typed one by one ask
// the terminal for nothing in between, not even a look that finds nothing (each look is a
// system call on the way from the key to its echo). Keys that come in one go may be a flood,
// and the program looks for more behind them.
TEST(TalkLoop, KeysTypedOneByOneMakeNoLookAtTheTerminalBetweenTheWaits) {
    Talk h;
    int before = -1, after = -1, afterBurst = -1;
    h.probe([&] { before = h.source.looks; });
    h.type("hello<space>there<space>");
    h.probe([&] { after = h.source.looks; });
    h.burst("ab<space>cd");
    h.probe([&] { afterBurst = h.source.looks; });
    h.type("<enter>");
    EXPECT_FALSE(h.run().has_value());  // the script ends at the talk screen
    ASSERT_GE(before, 0);
    EXPECT_EQ(after - before, 0);
    EXPECT_GE(afterBurst - after, 1);
    ASSERT_EQ(h.link.sent.size(), 1u);
    EXPECT_EQ(h.link.sent[0], "hello there ab cd \r");
}

TEST(TalkLoop, EnterAgainRepeatsAndTheNextLetterStartsANewLine) {
    Talk h;
    h.type("hi<enter><enter><space><enter>yo<enter>");
    h.run();
    const std::string nul(1, '\0');
    EXPECT_EQ(h.link.sent,
              (std::vector<std::string>{"hi \r", "hi \r", "hi " + nul + "\r", "yo \r"}));
}

TEST(TalkLoop, CapitalsAtColumnOneAndAfterASentenceMark) {
    Talk h;
    h.type("hello there.how<space>t<space>");
    h.run();
    EXPECT_EQ(h.text(1), "Hello there. How the");
    EXPECT_EQ(h.screen.cursorColumn(), 22);
}

TEST(TalkLoop, MacroAtTheStartOfASentenceIsCapitalised) {
    Talk h;
    h.type("t<space>ts.x");
    h.run();
    EXPECT_EQ(h.text(1), "The thes. X");
    EXPECT_EQ(h.speaker.count(2500), 2);  // each expansion on its row sounds the tone
}

TEST(TalkLoop, AWordCrossingColumn70MovesToTheNextRow) {
    Talk h;
    std::string keys;
    for (int i = 0; i < 13; ++i) keys += "abcd<space>";  // columns 1 to 65
    keys += "wrapping<enter>";
    h.type(keys);
    h.run();
    EXPECT_EQ(h.text(1), "Abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd");
    EXPECT_EQ(h.text(2), "wrapping");
    std::string want;
    for (int i = 0; i < 13; ++i) want += "abcd ";
    // Columns 66 to 80 of row 1 are left blank: "wrapping" starts the second row of the texts.
    want += std::string(15, '\0') + "wrapping \r";
    ASSERT_EQ(h.link.sent.size(), 1u);
    EXPECT_EQ(h.link.sent[0], want);
}

// The word shown is the word spoken: DOWN ARROW ends a word being typed as a blank does.
TEST(TalkLoop, DownArrowEndsTheUnfinishedWord) {
    const std::tuple<const char*, const char*, const char*, std::string> cases[] = {
        {"one<space>tw<down>three<enter>", "One tw", "Three", "one tw three \r"},
        {"12<down>hello<enter>", "12", "Hello", " twelve  hello \r"},
        {"one<space>12<down>two<enter>", "One 12", "Two", "one  twelve  two \r"},
        {"one<space><down>two<enter>", "One", "Two", "one two \r"},
    };
    for (const auto& [keys, row1, row2, sent] : cases) {
        Talk h;
        h.type(keys);
        h.run();
        EXPECT_EQ(h.text(1), row1) << keys;
        EXPECT_EQ(h.text(2), row2) << keys;
        EXPECT_EQ(h.link.sent, std::vector<std::string>{sent}) << keys;
    }
}

TEST(TalkLoop, BackspaceAfterAFinishedWordTakesItBack) {
    Talk h;
    h.type("cat<space>dog<space><bs><bs><enter>");
    h.run();
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"cat do \r"});  // the word is typed anew
    EXPECT_EQ(h.text(1), "Cat do");
}

TEST(TalkLoop, LinesScrollInsideRowsOneToFifteen) {
    Talk h;
    std::string keys;
    for (int i = 0; i < 17; ++i) keys += std::string(1, static_cast<char>('a' + i)) + "<enter>";
    h.type(keys);
    h.run();
    // Once the line reaches row 15 it is typed and spoken there, the rows above stay.
    EXPECT_EQ(h.text(1), "B");
    EXPECT_EQ(h.text(14), "O");
    EXPECT_EQ(h.text(15), "");
    EXPECT_EQ(h.row(16).substr(2, 19), " Instant Talk Keys ");
}

TEST(TalkLoop, ClicksFollowTheFeedbackSetting) {
    for (const char* feedback : {"1", "2"}) {
        Talk h;
        h.writeFile("Voxline.cfg",
                    crlfLines({"9", feedback, "1", "L", "3", "0", "", "", "O", "1"}));
        h.type("ab<space>");
        h.run();
        const bool beep = std::string(feedback) == "2";
        EXPECT_EQ(h.speaker.count(600), beep ? 3 : 0) << feedback;
        EXPECT_EQ(h.speaker.count(1500), beep ? 1 : 0) << feedback;
    }
}

TEST(TalkLoop, DemoShowsTheLineInCapitalsThenClearsIt) {
    Headless h;
    h.writeStandardFiles("0");
    std::string during;
    h.type("x").type("hello wine<enter>");
    h.type("<pause:2900>");
    h.probe([&] { during = h.text(2); });
    h.type("<pause:200>");
    std::string after;
    int cursorRow = 0;
    h.probe([&] {
        after = h.text(2);
        cursorRow = h.screen.cursorRow();
    });
    h.type("<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    EXPECT_EQ(h.text(1), "Hello wine");
    EXPECT_EQ(during, "< HELLO WYNE >");
    EXPECT_EQ(after, "");
    EXPECT_EQ(cursorRow, 2);
    EXPECT_TRUE(h.link.sent.empty());
    EXPECT_TRUE(h.link.opens.empty());
}

TEST(TalkLoop, DemoWaitGrowsWithTheLine) {
    Headless h;
    h.writeStandardFiles("0");
    std::string line(14, 'x');
    std::string keys = "k";
    for (int i = 0; i < 5; ++i) keys += line + "<space>";  // 75 characters of talk line
    h.type(keys + "<enter>");
    auto shown = [&] {
        for (int r = 1; r <= 15; ++r)
            if (h.text(r).find("< XX") != std::string::npos) return true;
        return false;
    };
    bool at5900 = false, at6100 = true;
    h.type("<pause:5900>").probe([&] { at5900 = shown(); });
    h.type("<pause:200>").probe([&] { at6100 = shown(); });
    h.run({"/S"});
    EXPECT_TRUE(at5900);
    EXPECT_FALSE(at6100);
}

TEST(TalkLoop, F10WithAFolderThatCannotBeWrittenKeepsEverything) {
    Talk h;
    const auto macro = h.dir.path() / "Macro.Lst";
    h.type("hi<space>");
    h.probe([&] {
        // Something in the way of the macro file: it cannot be replaced.
        std::filesystem::remove(macro);
        std::filesystem::create_directories(macro / "blocked");
    });
    h.type("<f10>");
    std::string message;
    h.probe([&] {
        for (int r = 17; r <= 23; ++r) message += h.text(r) + "\n";
        std::filesystem::remove_all(macro);
    });
    h.type("k<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(message.find("Could not save " + macro.string()), std::string::npos) << message;
    EXPECT_NE(message.find("Nothing is lost"), std::string::npos);
    EXPECT_EQ(h.file("Macro.Lst"), crlfLines({"T", "the", "the"}));
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

TEST(TalkLoop, SpeakingWithNoPortOpenSaysSoUntilTheNextKey) {
    testing::Headless h;
    h.writeStandardFiles("1");
    // No port chosen: nothing is opened.
    h.writeFile("Voxline.cfg", testing::crlfLines({"", "2", "1", "L", "3", "0", "", "", "O", "1"}));
    std::string during, after;
    h.type("hi<enter>").probe([&] { during = h.text(25); });
    h.type("x").probe([&] { after = h.text(25); });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_TRUE(h.link.opens.empty());
    EXPECT_EQ(during, "No synthesizer port open - F1 then F2 to set one");
    EXPECT_EQ(after.substr(0, 10), "<Esc>-Clr ");
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.file("Voxline.cfg").substr(0, 2), "\r\n");  // the empty port choice is kept
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

TEST(TalkLoop, DemoWaitFollowsTheLengthOfTheLine) {
    const std::pair<std::size_t, int> cases[] = {{0, 3},   {69, 3},  {70, 6},
                                                 {139, 6}, {140, 9}, {900, 9}};
    for (auto [length, seconds] : cases) EXPECT_EQ(demoWaitFor(length), seconds) << length;
}

TEST(TalkLoop, ExtraSpacesGoIntoTheSpokenLineOnly) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.type("a<space><space>b<space>");
    h.run();
    EXPECT_EQ(h.session.talk.talkLine, std::string("a \0b ", 5));
    EXPECT_EQ(h.session.talk.displayLine, "a b ");
}

TEST(TalkLoop, APhraseThatWouldReachColumn80StartsTheNextRow) {
    testing::Headless h;
    h.writeStandardFiles("1");
    const std::string phrase = "please call my daughter on her mobile";  // 37 characters
    h.writeFile("Macro.Lst",
                testing::crlfLines({"T", "the", "the", "CD", phrase, "call daughter"}));
    std::string keys;
    for (int i = 0; i < 9; ++i) keys += "word<space>";  // columns 1 to 45
    h.type(keys + "cd<enter>");
    h.run();
    EXPECT_EQ(h.text(1), "Word word word word word word word word word");
    EXPECT_EQ(h.text(2).substr(0, phrase.size()), phrase);
    EXPECT_EQ(h.speaker.count(2500), 0);  // no tone when the phrase moves to the next row
    std::string want;
    for (int i = 0; i < 9; ++i) want += "word ";
    ASSERT_EQ(h.link.sent.size(), 1u);
    const std::string& sent = h.link.sent[0];
    EXPECT_EQ(sent.substr(0, want.size()), want);
    const std::size_t nuls = sent.find_first_not_of('\0', want.size()) - want.size();
    // Columns 46 to 80 of row 1 stay blank and travel as blank markers, so that the phrase
    // stands at the start of row 2 in the line texts as it does on the screen.
    EXPECT_EQ(nuls, 35u);
    EXPECT_EQ(sent.substr(want.size() + nuls), "call daughter \r");
}

// A phrase stays on the row of its abbreviation while its length plus the talk cursor's column
// (one past the blank that ended the abbreviation) is below 80, and starts the next row from 80
// on. Here the abbreviation stands at columns 46 and 47 and its blank at 48: the column is 49.
TEST(TalkLoop, APhraseMovesToTheNextRowWhenItsLengthAndTheColumnReach80) {
    for (const std::size_t length : {29u, 30u, 31u, 34u, 35u}) {
        SCOPED_TRACE(length);
        const bool moves = length + 49 >= 80;
        std::string phrase;
        while (phrase.size() < length) phrase += phrase.size() % 5 == 4 ? ' ' : 'p';
        phrase.back() = 'z';
        testing::Headless h;
        h.writeStandardFiles("1");
        h.writeFile("Macro.Lst", testing::crlfLines({"T", "the", "the", "CD", phrase, phrase}));
        std::string keys;
        for (int i = 0; i < 9; ++i) keys += "word<space>";  // columns 1 to 45
        h.type(keys + "cd<space>");
        h.run();
        std::string row1 = "Word word word word word word word word word";
        if (!moves) row1 += " " + phrase;
        EXPECT_EQ(h.text(1), row1);
        EXPECT_EQ(h.text(2), moves ? phrase : "");
    }
}

// SPACE moves the talk cursor one column right, and from column 74 on to the start of the next
// row. Only a word typed from column 1 can end there (it has nowhere to wrap to): the next word
// then starts the next row, with a capital as every word at column 1, and nothing is skipped.
// Short of 74 the next word starts at column 72 or 73 and wraps to the next row itself, with
// the columns it skipped (80 - column + 1) sent as blank markers before it.
TEST(TalkLoop, SpaceAtColumn74GoesOnAtTheStartOfTheNextRow) {
    for (const std::size_t length : {70u, 71u, 72u, 73u}) {
        SCOPED_TRACE(length);
        const std::size_t spaceColumn = length + 1;
        const bool nextRow = spaceColumn + 1 >= 74;
        const std::size_t skipped = nextRow ? 0 : 80 - (spaceColumn + 1) + 1;
        Talk h;
        h.type(std::string(length, 'w') + "<space>b<space><enter>");
        h.run();
        EXPECT_EQ(h.text(1), "W" + std::string(length - 1, 'w'));
        EXPECT_EQ(h.text(2), nextRow ? "B" : "b");
        EXPECT_EQ(h.link.sent, std::vector<std::string>{std::string(length, 'w') + " " +
                                                        std::string(skipped, '\0') + "b " +
                                                        std::string(1, '\0') + " \r"});
    }
}

TEST(TalkLoop, CapsLockShowsAPhraseInCapitalsButSendsItAsStored) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.type("x<space><caps>t<space><enter>");
    h.run();
    EXPECT_EQ(h.text(1), "X THE");
    EXPECT_EQ(h.link.sent, std::vector<std::string>{std::string("x the \0 \r", 9)});
}

}  // namespace
}  // namespace voxline
