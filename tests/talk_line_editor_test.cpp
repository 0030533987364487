// SPDX-License-Identifier: GPL-3.0-or-later
// The line editor of the talk screen: words dropped, digits in words, keys arriving together,
// and words that move to the next row.
#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::Headless;

const std::string nul(1, '\0');

// Thirteen words of four letters: the cursor stands at column 66 of row 1.
std::string thirteenWords() {
    std::string keys;
    for (int i = 0; i < 13; ++i) keys += "abcd<space>";
    return keys;
}
const std::string row1Words = "Abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd abcd";
std::string spokenWords() {
    std::string t;
    for (int i = 0; i < 13; ++i) t += "abcd ";
    return t;
}

struct Case {
    const char* keys;
    std::string sent;
};

// A run that has been here before, with the keys typed one by one or arriving together.
struct Typed : Headless {
    explicit Typed(const std::string& keys, bool together = false) {
        writeStandardFiles("1");
        if (together)
            burst(keys);
        else
            type(keys);
        run();
    }
};

void expectSent(const Case& c) {
    Typed h(c.keys);
    ASSERT_EQ(h.link.sent.size(), 1u) << c.keys;
    EXPECT_EQ(h.link.sent[0], c.sent) << c.keys;
}

TEST(TalkLineEditor, ADroppedWordTakesItsDigitsWithIt) {
    const Case cases[] = {
        {"12<esc>hello<enter>", "hello \r"},
        {"12<bs><bs>hello<enter>", "hello \r"},
    };
    for (const Case& c : cases) expectSent(c);
}

// How a word with digits is heard, next to how it is shown. The number words are those of the
// number table: 12 " twelve ", 30 "thirty ", 10 " ten ", 45 "4t5", 1000 "1 thousand ",
// 2005 "2 thousand  and 5".
TEST(TalkLineEditor, EachNumberIsSpokenOnItsOwnAndAMixedWordAsTyped) {
    struct Heard {
        const char* keys;
        const char* shown;  // row 1
        std::string sent;
    };
    const Heard cases[] = {
        // A sign only shown parts two numbers; one blank stands between their words.
        {"12<s-;>30<enter>", "12:30", " twelve " + std::string(" ") + "thirty " + " \r"},
        {"at<space>10<s-;>05<space>am<enter>", "At 10:05 am", "at  ten  oh 5 am \r"},
        {"3<s-8>4<enter>", "3*4", "3 4 \r"},
        {"7<s-9>12<s-0><enter>", "7(12)", "7  twelve  \r"},
        {"12<s-;><bs>30<enter>", "1230", "1 thousand 2 hundred  and thirty  \r"},
        {"12<s-2><enter>", "12@", " twelve  at \r"},
        // Letters and digits: the whole word as typed.
        {"mp3<enter>", "Mp3", "mp3 \r"},
        {"b12<enter>", "B12", "b12 \r"},
        {"covid19<enter>", "Covid19", "covid19 \r"},
        {"a4<enter>", "A4", "a4 \r"},
        {"the<space>2nd<enter>", "The 2nd", "the 2nd \r"},
        {"x1y2<enter>", "X1y2", "x1y2 \r"},
        {"no12<enter>", "No12", "no12 \r"},
        {"the<space>3rd.<enter>", "The 3rd.", "the 3rd. " + nul + " \r"},
        {"f2<space><enter>", "F2", "f2 " + nul + " \r"},
        // Thousands parted by commas are one number; other commas and signs stay as typed.
        {"1,000<enter>", "1,000", "1 thousand  \r"},
        {"2,005<enter>", "2,005", "2 thousand  and 5 \r"},
        {"1,5<enter>", "1,5", "1,5 \r"},
        {"1,000,000,000<enter>", "1,000,000,000", "1,000,000,000 \r"},  // ten digits
        {"1-2<enter>", "1-2", "1-2 \r"},
        {"1<s-=>1<enter>", "1+1", "1 plus 1 \r"},
        {"12<s-=><enter>", "12+", " twelve  plus \r"},
        // Digits alone.
        {"12<enter>", "12", " twelve  \r"},
        {"12.<enter>", "12.", " twelve . " + nul + " \r"},
        {"45.<enter>", "45.", "4t5. " + nul + " \r"},
        {"10<enter>", "10", " ten  \r"},
        {"1a<bs>2<enter>", "12", " twelve  \r"},
        // Signs that carry meaning are sent as their words, never as signs.
        {"<s-4>5<enter>", "$5", "5 dollars \r"},
        {"<s-4>1,000<enter>", "$1,000", "1 thousand  dollars \r"},
        {"50<s-5><enter>", "50%", "fifty  percent \r"},
        {"<s-3>1<enter>", "#1", "number 1 \r"},
        {"5<s-7>6<enter>", "5&6", "5 and 6 \r"},
        {"me<s-2>home<enter>", "Me@home", "me at home \r"},
        {"c<s-=><s-=><enter>", "C++", "c plus plus \r"},
        // Times as people say them.
        {"10<s-;>00<enter>", "10:00", " ten  o'clock \r"},
        {"10<s-;>30<enter>", "10:30", " ten  thirty  \r"},
        {"9<s-;>05<enter>", "9:05", "9 oh 5 \r"},
        {"09<s-;>05<enter>", "09:05", "9 oh 5 \r"},  // the hour's leading zero is not said
        {"12<s-;>75<enter>", "12:75", " twelve  7t5 \r"},  // no time: each number
        // The capital of the line goes with its first character, whatever it is.
        {"1st<space>place<enter>", "1st place", "1st place \r"},
        {"7am<enter>", "7am", "7am \r"},
        {"2,005<space>people<enter>", "2,005 people", "2 thousand  and 5 people \r"},
        {"<s-4>5<space>each<enter>", "$5 each", "5 dollars each \r"},
        // A number before a comma, a colon or a semicolon is read as at a blank.
        {"12,<space>ok<enter>", "12, ok", " twelve , ok \r"},
        {"at<space>10<s-;><space>go<enter>", "At 10: go", "at  ten  go \r"},
        // A number that begins with 0 is a code, read as typed: the synthesizer says each digit.
        {"0<enter>", "0", "0 \r"},
        {"i<space>have<space>0.<enter>", "I have 0.", "I have 0. " + nul + " \r"},
        {"007<enter>", "007", "007 \r"},
        {"01234567890<enter>", "01234567890", "01234567890 \r"},
    };
    for (const Heard& c : cases) {
        Typed h(c.keys);
        EXPECT_TRUE(h.source.exhausted()) << c.keys;
        EXPECT_EQ(h.text(1), c.shown) << c.keys;
        ASSERT_EQ(h.link.sent.size(), 1u) << c.keys;
        EXPECT_EQ(h.link.sent[0], c.sent) << c.keys;
    }

    Typed h("on<space>2nd<space>1<s-=>1<space>");
    EXPECT_EQ(h.text(1), "On 2nd 1+1");
}

// A word of letters and digits is looked up whole: a macro AD1 expands, a corrected word B12
// is found, also as a plural.
TEST(TalkLineEditor, AMixedWordFindsItsMacroAndItsCorrectedWord) {
    Headless h;
    h.writeStandardFiles("1");
    h.writeFile("Macro.Lst", testing::crlfLines({"AD1", "address one", "address one"}));
    h.writeFile("Word.dic", testing::crlfLines({"B12", "bee twelve"}));
    h.type("ad1<space>b12<space>b12s<enter>");
    h.run();
    EXPECT_TRUE(h.source.exhausted());
    EXPECT_EQ(h.text(1), "Address one b12 b12s");
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"address one bee twelve bee twelves \r"}));
    EXPECT_EQ(h.speaker.count(2500), 3);  // the expansion on its row and two recognised words
}

TEST(TalkLineEditor, KeysArrivingTogetherAfterASentenceMarkExpandInPlace) {
    for (const char* mark : {".", "<s-/>", "<s-1>"}) {
        Typed h(std::string("end") + mark + "t<space>go<enter>", true);
        const std::string m = std::string(mark) == "." ? "." : (mark[3] == '/' ? "?" : "!");
        EXPECT_EQ(h.text(1), "End" + m + " The go") << mark;
        ASSERT_EQ(h.link.sent.size(), 1u);
        EXPECT_EQ(h.link.sent[0], "end" + m + " the go \r") << mark;
    }
}

TEST(TalkLineEditor, ANumberThatWrapsMovesAsTypedAndLeavesEarlierWords) {
    Typed h(thirteenWords() + "123<space>go<enter>");
    EXPECT_EQ(h.text(1), row1Words);
    EXPECT_EQ(h.text(2), "123 go");
    ASSERT_EQ(h.link.sent.size(), 1u);
    const std::string& sent = h.link.sent[0];
    const std::string words = spokenWords();
    ASSERT_EQ(sent.substr(0, words.size()), words);
    const std::size_t pad = sent.find_first_not_of('\0', words.size());
    ASSERT_NE(pad, std::string::npos);
    EXPECT_EQ(sent.substr(pad), "1 hundred  and twenty 3 go \r");
}

TEST(TalkLineEditor, APeriodPastColumn70MovesTheWordWithoutTouchingTheOneBefore) {
    // "abcd" fills columns 66 to 69; the mark comes at column 70.
    Typed h(thirteenWords() + "abcd.x<space>");
    EXPECT_EQ(h.text(1), row1Words);
    EXPECT_EQ(h.text(2), "abcd. X");
    EXPECT_EQ(h.screen.cursorRow(), 2);
    EXPECT_EQ(h.screen.cursorColumn(), 9);
}

TEST(TalkLineEditor, ALonePeriodPastColumn70MovesAlone) {
    // "ab" ends at column 67; two extra blanks take the cursor to column 71.
    Typed h(thirteenWords() + "ab<space><space><space>.x<space>");
    EXPECT_EQ(h.text(1), row1Words + " ab");
    EXPECT_EQ(h.text(2),
              ".X");  // a lone mark takes no blank after it, on the screen or in the texts
}

TEST(TalkLineEditor, AShiftedPeriodIsAlwaysTheUpperSymbol) {
    for (const bool late : {false, true}) {
        Typed h((late ? thirteenWords() : "") + "abcd<s-.>x<enter>");
        const int row = late ? 2 : 1;
        if (late) {
            EXPECT_EQ(h.text(1), row1Words);
        }
        EXPECT_EQ(h.text(row), late ? "abcd>x" : "Abcd>x") << late;
        ASSERT_EQ(h.link.sent.size(), 1u);
        const std::string& sent = h.link.sent[0];
        EXPECT_EQ(sent.substr(sent.size() - 8), "abcd>x \r") << late;
        EXPECT_EQ(sent.find('.'), std::string::npos) << late;
    }
}

TEST(TalkLineEditor, ALetterAtColumn80MovesWhole) {
    // Fourteen extra blanks take the cursor from column 66 to column 80.
    std::string keys = thirteenWords();
    for (int i = 0; i < 14; ++i) keys += "<space>";
    Typed h(keys + "cd<space>");
    EXPECT_EQ(h.text(1), row1Words);
    EXPECT_EQ(h.text(2), "cd");
    EXPECT_EQ(h.screen.cursorRow(), 2);
    EXPECT_EQ(h.screen.cursorColumn(), 4);
}

TEST(TalkLineEditor, TwoHundredDigitsAtATimeRunOnOverTheRows) {
    const std::string digits(200, '7');
    Typed h(digits + "<space>" + digits + "<space>");
    // The first number fills rows 1 and 2 and half of row 3; the second starts at column 42,
    // moves to row 4 at column 70 and runs on to row 6.
    EXPECT_EQ(h.text(1), std::string(80, '7'));
    EXPECT_EQ(h.text(3), std::string(40, '7'));
    EXPECT_EQ(h.text(4), std::string(80, '7'));
    EXPECT_EQ(h.text(6), std::string(40, '7'));
    EXPECT_EQ(h.screen.cursorRow(), 6);
    EXPECT_EQ(h.screen.cursorColumn(), 42);
    EXPECT_EQ(h.session.talk.talkLine, digits + " " + std::string(39, '\0') + digits + " ");
    EXPECT_EQ(h.session.talk.displayLine, h.session.talk.talkLine);
}

TEST(TalkLineEditor, BackspaceKeepsTheWordItsDigitsAndTheScreenInStep) {
    const Case cases[] = {
        {"x<s-2><bs>y<enter>", "xy \r"},  // "@" was only shown: it goes from the screen only
        {"12a<bs><bs>3<enter>", " thirteen  \r"},
        {"5<bs>go<enter>", "go \r"},
        {"ab<s-3>c<bs><bs>d<enter>", "abd \r"},
    };
    for (const Case& c : cases) expectSent(c);
    Typed h("x<s-2><bs>y<space>");
    EXPECT_EQ(h.text(1), "Xy");
}

TEST(TalkLineEditor, BackspaceOverAnExtraBlankKeepsTheTwoLineTextsAlike) {
    Typed h("a<space><space><bs>b<space>cat<space><space><space><bs><bs><bs>s<space><home>");
    EXPECT_EQ(h.session.settings.memoSpokenText, "a b cats ");
    EXPECT_EQ(h.session.settings.memoDisplayText, "a b cats ");
}

TEST(TalkLineEditor, AShiftedPeriodLeavesNoCapitalForTheNextLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"a<rshift>.x<space>", "A>x"},
        {"a<s-.>x<space>", "A>x"},
        {"end.<rshift>.x<space>", "End. >X"},  // the capital of a new sentence stays
    };
    for (auto [keys, row] : cases) {
        Typed h(keys);
        EXPECT_EQ(h.text(1), row) << keys;
    }
}

// BACKSPACE into a finished word takes the word back as it is shown and drops its spoken piece;
// the word's end works it out again. Where the screen has nothing of the line to remove, it beeps
// and removes nothing. WINE is corrected to "wynd"; AD is "address one", spoken "adress won"; AN
// is "at 12 noon", spoken "at midday"; BUS is "the 45 bus", spoken "the 4t5 bus".
TEST(TalkLineEditor, BackspaceRemovesFromTheLineWhatItRemovesFromTheScreen) {
    struct Correction {
        std::string keys;
        std::vector<std::string> rows;  // rows 1 on
        std::vector<std::string> sent;
        int beeps;
    };
    const std::string pad(15, '\0');  // columns 66 to 80 left blank by the wrap
    const Correction cases[] = {
        // A number.
        {"at<space>12<space><bs><bs>3<space>pm<enter>", {"At 13 pm"}, {"at  thirteen  pm \r"}, 0},
        // A corrected word typed into another word.
        {"the<space>wine<space><bs><bs>d<space>is<space>cold<enter>",
         {"The wind is cold"},
         {"the wind is cold \r"},
         0},
        {"wine<space><bs>s<enter>", {"Wines"}, {"wynds \r"}, 0},
        // A macro with its own spoken form: its last word comes back; the words before it keep
        // their spoken forms where these stand word for word with the phrase, and are read by the
        // number rules where they do not.
        {"ad<space><bs><bs>s<enter>", {"Address ons"}, {"adress ons \r"}, 0},
        {"ad<space><bs><enter>", {"Address one"}, {"adress one \r"}, 0},
        {"bus<space><bs>es<enter>", {"The 45 buses"}, {"the 4t5 buses \r"}, 0},
        {"an<space><bs>s<enter>", {"At 12 noons"}, {"at  twelve  noons \r"}, 0},
        // Plain words, and back over two words.
        {"cat<space>dog<space><bs><bs><enter>", {"Cat do"}, {"cat do \r"}, 0},
        {"a<space>bc<space><bs><bs><bs><bs>x<enter>", {"Ax"}, {"ax \r"}, 0},
        // A word moved by the wrap; at column 1 the row above is out of reach.
        {thirteenWords() + "wine<space><bs><bs>d<enter>",
         {row1Words, "wind"},
         {spokenWords() + pad + "wind \r"},
         0},
        {thirteenWords() + "wxyz<space><bs><bs><bs><bs><bs><bs>x<enter>",
         {row1Words, "X"},
         {spokenWords() + pad + "x \r"},
         1},
        // A word that runs on past column 80: BACKSPACE follows it back onto the row above,
        // being typed and finished alike.
        {std::string(85, 'x') + "<bs><bs><bs><bs><bs><bs>y<enter>",
         {"X" + std::string(78, 'x') + "y"},
         {std::string(79, 'x') + "y \r"},
         0},
        {std::string(85, 'x') + "<space><bs><bs><bs><bs><bs><bs><bs>y<enter>",
         {"X" + std::string(78, 'x') + "y"},
         {std::string(79, 'x') + "y \r"},
         0},
        {thirteenWords() + "ad<space><bs><bs>s<enter>",
         {row1Words, "address ons"},
         {spokenWords() + pad + "adress ons \r"},
         0},
        {std::string(80, 'x') + "<space><bs><bs>y<enter>",
         {"X" + std::string(78, 'x') + "y"},
         {std::string(79, 'x') + "y \r"},
         0},
        {std::string(79, 'x') + "<space><bs><bs>y<enter>",
         {"X" + std::string(77, 'x') + "y"},
         {std::string(78, 'x') + "y \r"},
         0},
        // A fresh row after ENTER, and a row begun with DOWN ARROW.
        {"hello<enter><bs><bs><enter>", {"Hello"}, {"hello \r", "hello \r"}, 2},
        {"hello<space><down><bs><bs>x<enter>", {"Hello", "X"}, {"hello x \r"}, 2},
        // A memo shown again: spoken as written, it loses its characters one by one; with a
        // corrected word in it, no character stands for one of the other text.
        {"hi<space>there<enter><home><home><bs><bs>y<enter>",
         {"hi thery"},
         {"hi there \r", "hi thery \r"},
         0},
        {"the<space>wine<enter><home><home><bs>x<enter>",
         {"the wine x"},
         {"the wynd \r", "the wynd x \r"},
         1},
    };
    // Typed key by key, and arriving all in one read.
    for (const bool together : {false, true})
        for (const Correction& c : cases) {
            SCOPED_TRACE(together ? "in one read" : "key by key");
            Headless h;
            h.writeStandardFiles("1");
            h.writeFile("Macro.Lst",
                        testing::crlfLines({"AD", "address one", "adress won", "AN", "at 12 noon",
                                            "at midday", "BUS", "the 45 bus", "the 4t5 bus"}));
            h.writeFile("Word.dic", testing::crlfLines({"WINE", "wynd"}));
            if (together)
                h.burst(c.keys);
            else
                h.type(c.keys);
            h.run();
            EXPECT_TRUE(h.source.exhausted()) << c.keys;
            for (std::size_t r = 0; r < c.rows.size(); ++r)
                EXPECT_EQ(h.text(static_cast<int>(r) + 1), c.rows[r]) << c.keys << " row " << r + 1;
            EXPECT_EQ(h.text(static_cast<int>(c.rows.size()) + 1), "") << c.keys;
            EXPECT_EQ(h.link.sent, c.sent) << c.keys;
            EXPECT_EQ(h.speaker.beeps(), c.beeps) << c.keys;
        }
}

// The written form is what the user typed; number words and corrected spellings are in the
// spoken form only. A comma, a colon or a semicolon ends a word as a blank does, so that the
// word before it is looked up. The memo keeps both forms: HOME saves, HOME shows it again.
TEST(TalkLineEditor, TheWrittenFormIsAsTypedAndTheSpokenFormFollowsTheRules) {
    struct Line {
        const char* keys;
        const char* shown;    // row 1
        const char* written;  // the memo of the line, as it is shown again
        std::string sent;
    };
    const Line cases[] = {
        {"room<space>45<space>at<space>12<s-;>30", "Room 45 at 12:30", "room 45 at 12:30",
         "room 4t5 at  twelve  thirty  \r"},
        {"hay,<space>bob", "Hay, bob", "hay, bob", "hey, bob \r"},
        {"hay;<space>t<s-;>", "Hay; the:", "hay; the:", "hey; the \r"},
        {"t,<space>wine", "The, wine", "the, wine", "the, wyne \r"},
        {"hays,", "Hays,", "hays,", "heys, \r"},
    };
    for (const Line& c : cases) {
        Headless h;
        h.writeStandardFiles("1");
        h.writeFile("Macro.Lst", testing::crlfLines({"T", "the", "the"}));
        h.writeFile("Word.dic", testing::crlfLines({"HAY", "hey", "WINE", "wyne"}));
        std::string line, memo;
        h.type(c.keys).type("<enter>").probe([&] { line = h.text(1); });
        h.type("<home><home>").probe([&] { memo = h.text(1); });
        h.run();
        EXPECT_TRUE(h.source.exhausted()) << c.keys;
        EXPECT_EQ(line, c.shown) << c.keys;
        EXPECT_EQ(memo, c.written) << c.keys;
        EXPECT_EQ(h.link.sent, std::vector<std::string>{c.sent}) << c.keys;
    }
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

// In the demonstration the line is shown, not sent: after ENTER the row below has nothing of the
// line, so BACKSPACE there beeps, and ENTER shows the whole line again; a word typed after them
// starts the next line.
TEST(TalkLineEditor, BackspaceAfterEnterInTheDemonstrationRemovesNothing) {
    const struct {
        std::string keys;
        std::string shown;  // the display of the last ENTER
        std::string row1, row2;
        int beeps;
    } cases[] = {
        {"hello<enter><bs><bs><enter>", "< HELLO >", "Hello", "", 2},
        {"the wine<enter><bs><enter>", "< THE WYNE >", "The wine", "", 1},
        {"hello<enter><bs><bs>x<enter>", "< X >", "Hello", "X", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Headless h;
        h.writeStandardFiles("1");
        std::string display;
        h.type("x" + c.keys).probe([&] {  // "x" leaves the demonstration's banner
            for (int r = 1; r <= 15; ++r)
                if (h.text(r).find("< ") != std::string::npos) display = h.text(r);
        });
        h.run({"/S"});
        EXPECT_NE(display.find(c.shown), std::string::npos) << display;
        EXPECT_EQ(h.text(1), c.row1);
        EXPECT_EQ(h.text(2), c.row2);
        EXPECT_EQ(h.speaker.beeps(), c.beeps);
        EXPECT_TRUE(h.link.sent.empty());
    }
}

}  // namespace
}  // namespace voxline
