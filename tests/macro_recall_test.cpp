// SPDX-License-Identifier: GPL-3.0-or-later
// Macros while typing: the recall list under the typed letter, and abbreviations expanded into
// their phrases on the screen and their spoken forms in the line.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

// Built with a count because a plain "\0" literal would convert to an empty string. It stands for
// the blank marker in the expected lines, which the screen shows as a blank.
const std::string nul(1, '\0');
// 19 characters with both outer blanks, the same length that is cut from row 16 wherever it is
// compared. A changed title needs the 19 in those substr calls changed too.
const std::string separatorTitle = " Instant Talk Keys ";

// A run that has been here before, with the given macros (key, phrase, spoken form).
struct Macros : Headless {
    // Each macro must hold exactly its key, phrase and spoken form, in that order. They become
    // three successive lines, and nothing here checks the count, so a missing string would shift
    // every macro after it. The standard files go first, so that the given list replaces the
    // standard one.
    explicit Macros(const std::vector<std::vector<std::string>>& macros = {{"T", "the", "the"}}) {
        writeStandardFiles("1");
        std::vector<std::string> lines;
        for (const auto& m : macros) lines.insert(lines.end(), m.begin(), m.end());
        writeFile("Macro.Lst", crlfLines(lines));
    }
    // Gives the last text sent, or an empty string if nothing was. Earlier sends are not seen
    // here, so a test that cares about them has to look at link.sent itself.
    std::string go(const std::string& keys) {
        type(keys);
        run();
        return link.sent.empty() ? "" : link.sent.back();
    }
    // Offset 2 is column 3, since strings count from 0 and screen columns from 1. The title thus
    // stands in columns 3 to 21.
    bool instantListShown() const { return row(16).substr(2, 19) == separatorTitle; }
    // Every character of the written line stands where the screen shows it, row by row from
    // row 1, column 1 (blank markers as blanks, letters in either case).
    void expectRowLayout() const {
        // The line is taken to start at row 1, column 1 and to run on across the rows, 80
        // characters to each: offset 85 is row 2, column 6. This works only because a move to the
        // next row is padded with blank markers up to column 80. Nothing beyond the end of the
        // line is compared.
        const std::string& d = session.talk.displayLine;
        for (std::size_t i = 0; i < d.size(); ++i) {
            const int r = 1 + static_cast<int>(i / 80), c = 1 + static_cast<int>(i % 80);
            const char want = d[i] == '\0' ? ' ' : static_cast<char>(std::tolower(d[i]));
            const char got =
                static_cast<char>(std::tolower(row(r)[static_cast<std::size_t>(c - 1)]));
            // A failure leaves only this function, at the first wrong character; the calling test
            // goes on with its next case.
            ASSERT_EQ(got, want) << "offset " << i << " (row " << r << ", column " << c << ")";
        }
    }
};

// The recognition tones sounded: 2500 Hz for 0.4 clock ticks each.
long recognitionTones(const testing::Headless& h) {
    // Looks for a tone with this frequency and this length together, whereas speaker.count(2500)
    // is given the frequency alone.
    return std::count(h.speaker.tones.begin(), h.speaker.tones.end(), testing::Tone{2500, 0.4});
}

TEST(MacroRecall, TheListHangsUnderTheTypedLetter) {
    Macros h({{"T", "the", "the"}, {"TY", "thank you", "thank you"}, {"W", "with", "with"}});
    // Filled by the probe, which runs at its place among the keys. The checks after run() see only
    // the final screen, where the list is already gone.
    std::string during2, during3, during16;
    h.type("abcdefgh<space>t<lshift>").probe([&] {
        during2 = h.text(2);
        during3 = h.text(3);
        during16 = h.text(16);
    });
    h.type("<lshift>");
    h.run();
    // The key stands under the letter at column 10, its phrase seven columns to the right.
    EXPECT_EQ(during2, "         t      the");
    EXPECT_EQ(during3, "         ty     thank you");
    EXPECT_EQ(during16, "");
    EXPECT_EQ(h.text(2), "");  // the second press removes the list
    EXPECT_TRUE(h.instantListShown());
    EXPECT_EQ(h.session.talk.macroListShown, 0);
    // Drawing and removing the list must leave the cursor where typing goes on: one column after
    // the letter at column 10.
    EXPECT_EQ(h.screen.cursorRow(), 1);
    EXPECT_EQ(h.screen.cursorColumn(), 11);
}

TEST(MacroRecall, TheRecallKeyFollowsTheHand) {
    for (const char* hand : {"L", "R"}) {
        // The plain Headless is used because Macros offers no way to name the hand.
        Headless h;
        h.writeStandardFiles("1", hand);
        const bool left = std::string(hand) == "L";
        h.type(left ? "t<lshift>" : "t<rshift>");
        h.run();
        EXPECT_EQ(h.text(2), "t      the") << hand;
        EXPECT_EQ(h.session.talk.macroListShown, 1) << hand;
        EXPECT_EQ(h.session.talk.currentWord, "t") << hand;
    }
    // The other Shift key is the one-shot shift: the list stays away.
    Headless h;
    // The one-shot shift makes a capital of the t, and the capital carries over to the phrase that
    // replaces it.
    h.writeStandardFiles("1", "R");
    h.type("x<space><lshift>t<space>");
    h.run();
    EXPECT_EQ(h.text(1), "X The");
    EXPECT_EQ(h.session.talk.macroListShown, 0);
}

TEST(MacroRecall, OnlyAOneLetterWordListsAnything) {
    Macros h;
    // Both start with the opposite of what is expected, so a probe that never ran would fail the
    // test instead of passing it.
    std::string row2 = "?";
    bool separator = true;
    h.type("th<lshift>").probe([&] {
        row2 = h.text(2);
        separator = h.instantListShown();
    });
    h.run();
    EXPECT_EQ(row2, "");
    EXPECT_FALSE(separator);  // the area below the cursor is cleared all the same
    // The flag says that the recall key was accepted, not that entries are on view: it is 1 here
    // with an empty row 2.
    EXPECT_EQ(h.session.talk.macroListShown, 1);
}

TEST(MacroRecall, MoreMacrosThanRowsKeepTheLastOnes) {
    std::vector<std::vector<std::string>> macros;
    // Two digits each, so that the order as text is also the order by number; without the zero,
    // A10 would come before A2.
    for (int i = 1; i <= 40; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        macros.push_back({"A" + n, "phrase " + n, "phrase " + n});
    }
    Macros h(macros);
    h.type("a<lshift>");
    h.run();
    // Rows 2 to 23: the last line end scrolls once more, so 21 entries stay above a blank row.
    EXPECT_EQ(h.text(2), "a20    phrase 20");
    EXPECT_EQ(h.text(22), "a40    phrase 40");
    EXPECT_EQ(h.text(23), "");
    // The scrolling has to stop above the frame: row 24 still holds its text after 40 entries went
    // through rows 2 to 23.
    EXPECT_EQ(h.text(24).substr(60, 18), " <HOME>-Save memo ");
}

TEST(MacroRecall, AThousandMacrosOfOneLetterAndLongPhrasesStayInTheirArea) {
    std::vector<std::vector<std::string>> macros;
    // Every seventh phrase has 1000 characters, more than twelve rows of 80, so a single entry can
    // run far past the area's width. No key is a bare B, so the typed b stays a plain word and the
    // line is simply "b go ".
    for (int i = 0; i < 1000; ++i)
        macros.push_back({"B" + std::to_string(i), std::string(i % 7 == 0 ? 1000 : 30, 'x'), "b"});
    Macros h(macros);
    h.type("b<lshift><space>go<space>");
    h.run();
    EXPECT_TRUE(h.instantListShown());
    EXPECT_EQ(h.text(1), "B go");
    EXPECT_EQ(h.text(2), "");
    EXPECT_EQ(h.session.talk.talkLine, "b go ");
}

TEST(MacroRecall, TheRecallKeyDoesNothingOnRows14And15OrAtColumn1) {
    Macros h;
    std::string keys;
    // Thirteen ENTERs take the cursor from row 1 to row 14, and the t typed there gives the recall
    // key a one-letter word to work on.
    for (int i = 0; i < 13; ++i) keys += "x<enter>";  // the cursor is on row 14
    h.type(keys + "t<lshift>");
    h.run();
    EXPECT_EQ(h.session.talk.macroListShown, 0);
    EXPECT_TRUE(h.instantListShown());
    EXPECT_EQ(h.session.talk.helpContext, 3);
}

TEST(MacroRecall, KeysRefusedWhileTheListIsShown) {
    for (const char* key : {"<home>", "<f2>", "<f9>", "<tab>", "<ctrl>"}) {
        // F2 has a macro of its own, so an empty link shows that the key was refused and not
        // merely that it had nothing to say. Each key gets a fresh run, so the one beep belongs to
        // it.
        Macros h({{"T", "the", "the"}, {"F2", "hello", "hello"}});
        h.type(std::string("t<lshift>") + key);
        h.run();
        EXPECT_EQ(h.speaker.beeps(), 1) << key;
        EXPECT_EQ(h.session.talk.macroListShown, 1) << key;
        EXPECT_TRUE(h.link.sent.empty()) << key;
        EXPECT_EQ(h.text(2), "t      the") << key;
    }
}

TEST(MacroRecall, EveryWayOfEndingTheWordRemovesTheList) {
    // ENTER straight after the letter sends "the \r". Where another key has already ended the
    // word, ENTER finds no new word begun, and the line gains a blank marker and a blank before
    // the \r.
    const std::pair<const char*, std::string> cases[] = {
        {"t<lshift><space><enter>", "the " + nul + " \r"},
        {"t<lshift><enter>", "the \r"},
        {"t<lshift>.<enter>", "the. " + nul + " \r"},
        {"t<lshift><s-1><enter>", "the! " + nul + " \r"},
        {"t<lshift><right><enter>", "the " + nul + " \r"},
    };
    for (const auto& [keys, sent] : cases) {
        Macros h;
        EXPECT_EQ(h.go(keys), sent) << keys;
        EXPECT_TRUE(h.instantListShown()) << keys;
        EXPECT_EQ(h.session.talk.macroListShown, 0) << keys;
        EXPECT_EQ(h.text(3), "") << keys;
        EXPECT_EQ(h.text(24).substr(60, 18), " <HOME>-Save memo ") << keys;
    }
}

TEST(MacroRecall, InTheDemonstrationModeEnterShowsTheLineAndRemovesTheList) {
    Headless h;
    h.writeStandardFiles("0");
    std::string during2, during16;
    // The x only ends the demonstration banner and never reaches the line, which is why row 1
    // reads "The" in the end. The probe looks during the pause, while the capitals are still on
    // row 2.
    h.type("x").type("t<lshift><enter>").type("<pause:1000>").probe([&] {
        during2 = h.text(2);
        during16 = h.row(16).substr(2, 19);
    });
    // After the pause the text in capitals must be gone from row 2, for the next line is written
    // there: row 2 ends as "Go" with nothing left behind it.
    h.type("<pause:3s>go<space>");
    h.run({"/S"});
    EXPECT_EQ(during2, "< THE >");
    EXPECT_EQ(during16, separatorTitle);
    EXPECT_EQ(h.text(1), "The");
    EXPECT_EQ(h.text(2), "Go");
    EXPECT_EQ(h.text(3), "");
    EXPECT_EQ(h.session.talk.macroListShown, 0);
}

// ESC clears what is shown and what would be spoken alike: the list goes with the line.
TEST(MacroRecall, EscapeRemovesTheListWithTheLine) {
    Macros h;
    h.type("hello<space>there<space>t<lshift><esc>");
    h.run();
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(h.text(r), "") << r;
    EXPECT_TRUE(h.instantListShown());
    EXPECT_EQ(h.session.talk.currentWord, "");
    EXPECT_EQ(h.screen.cursorRow(), 1);
    EXPECT_EQ(h.screen.cursorColumn(), 1);
    // Typing goes on with the same object. Had hello, there or the t outlived ESC, they would
    // stand before "he" in the text sent.
    EXPECT_EQ(h.go("he<space>end<enter>"), "he end \r");
    EXPECT_EQ(h.text(1), "He end");
}

TEST(MacroRecall, DigitsTypedWhileTheListIsShownAreSpokenAsTyped) {
    Macros h;
    // Not rewritten at their own word's end, and never carried into a later word.
    EXPECT_EQ(h.go("x<space>1<lshift>2<space>5<enter>"), "x 12 5 \r");
}

TEST(MacroRecall, AShiftedMarkEndingAMacroWhileTheListIsShownWritesThePhraseInPlace) {
    // The phrase stands where the abbreviation was, whichever mark ends it, also as the first
    // word of the line; the list goes and the listener hears what the screen shows.
    const struct {
        // The list is opened on the h alone, and the word then grows to HAY with the list still on
        // view. Left Shift is the recall key for this hand, so the shifted marks use the right
        // one: / gives ? and 1 gives !. The mark brings its own blank, and the word after it gets
        // a capital on the screen only.
        const char* keys;
        const char* row1;
        std::string sent;
    } cases[] = {
        {"hello h<lshift>ay<rshift>/ok<enter>", "Hello how are you? Ok",
         "hello how are you? ok \r"},
        {"hello h<lshift>ay<rshift>1ok<enter>", "Hello how are you! Ok",
         "hello how are you! ok \r"},
        {"hello h<lshift>ay.ok<enter>", "Hello how are you. Ok", "hello how are you. ok \r"},
        {"h<lshift>ay<rshift>/ok<enter>", "How are you? Ok", "how are you? ok \r"},
    };
    for (const auto& c : cases) {
        Macros h({{"HAY", "how are you", "how are you"}});
        EXPECT_EQ(h.go(c.keys), c.sent) << c.keys;
        EXPECT_EQ(h.text(1), c.row1) << c.keys;
        EXPECT_EQ(h.text(2), "") << c.keys;
        EXPECT_TRUE(h.instantListShown()) << c.keys;
        EXPECT_EQ(h.text(24).substr(60, 18), " <HOME>-Save memo ") << c.keys;
        // All keys must have been read; a run that stopped early could leave a screen that looks
        // right.
        EXPECT_TRUE(h.source.exhausted()) << c.keys;
    }
}

TEST(MacroExpansion, ThePhraseReplacesTheAbbreviationOnItsRow) {
    struct Case {
        const char* keys;
        const char* row;
        // The cursor ends two past the row's length, one for the blank after the word or mark and
        // one for the next free column: "Abcdefgh the" has 12 characters, so column 14.
        int column;
    };
    const Case cases[] = {
        {"abcdefgh<space>t<space>", "Abcdefgh the", 14},
        {"abcdefgh<space>ts.", "Abcdefgh thes.", 16},
        {"t<space>", "The", 5},
        {"go.t<space>", "Go. The", 9},
        {"x<space><caps>t<space>", "X THE", 7},
        {"x<space>btw<space>", "X by the way", 14},
        {"x<space>ok<space>", "X fine", 8},
        {"x<space>abcd<space>", "X y", 5},  // what is left of a longer key is blanked
    };
    for (const Case& c : cases) {
        Macros h({{"T", "the", "the"},
                  {"BTW", "by the way", "by the way"},
                  {"OK", "fine", "fine"},
                  {"ABCD", "y", "y"}});
        h.type(c.keys);
        h.run();
        EXPECT_EQ(h.text(1), c.row) << c.keys;
        EXPECT_EQ(h.screen.cursorColumn(), c.column) << c.keys;
        // One tone for the one macro in each case; the ordinary words around it sound none.
        EXPECT_EQ(recognitionTones(h), 1) << c.keys;
        h.expectRowLayout();
    }
}

TEST(MacroExpansion, APhraseThatWouldReachColumn80MovesToTheNextRow) {
    const std::string phrase = "please call my daughter on her mobile";  // 37 characters
    // The phrase would run from column 46 to 82, so it moves whole. The endings cover a blank, a
    // mark, the plural s and both together, because what follows the phrase has to move with it.
    for (const char* end : {"<space>", ".", "s<space>", "s."}) {
        Macros h({{"T", "the", "the"}, {"CD", phrase, "call daughter"}});
        std::string keys;
        for (int i = 0; i < 9; ++i) keys += "word<space>";  // the key starts at column 46
        h.type(keys + "cd" + end);
        h.run();
        const std::string tail = std::string(end) == "<space>" ? ""
                                 : std::string(end) == "."     ? "."
                                 : std::string(end) == "s."    ? "s."
                                                               : "s";
        EXPECT_EQ(h.text(1), "Word word word word word word word word word") << end;
        EXPECT_EQ(h.text(2), phrase + tail) << end;
        // No recognition tone sounds when the phrase moves, unlike an expansion written in place.
        EXPECT_EQ(h.speaker.count(2500), 0) << end;
        EXPECT_EQ(h.screen.cursorRow(), 2) << end;
        EXPECT_EQ(h.screen.cursorColumn(), static_cast<int>(phrase.size() + tail.size()) + 2)
            << end;
        // 35 blank markers for columns 46 to 80: the spoken form starts the second row.
        std::string words;
        for (int i = 0; i < 9; ++i) words += "word ";
        // The talk line carries the short spoken form while the screen carries the phrase, so the
        // two differ in length from here on. That is why the layout check below reads the display
        // line.
        EXPECT_EQ(h.session.talk.talkLine,
                  words + std::string(35, '\0') + "call daughter" + tail + " ")
            << end;
        h.expectRowLayout();
    }
}

TEST(MacroExpansion, PhrasesLongerThanARowKeepTheCursorOnTheScreen) {
    // Lengths just around one row and two rows, where an error of one in the wrapping would show,
    // then phrases over many rows.
    for (const std::size_t length : {79u, 80u, 81u, 158u, 159u, 160u, 400u, 1000u}) {
        std::string phrase;
        // The alphabet repeats every 26 characters, and 80 leaves a remainder of 2, so text put
        // one row too high or too low shows different letters.
        for (std::size_t i = 0; i < length; ++i) phrase += static_cast<char>('a' + i % 26);
        Macros h({{"T", "the", "the"}, {"LP", phrase, "long"}});
        h.type("x<space>lp<space>more<space>");
        h.run();
        const int row = h.screen.cursorRow(), column = h.screen.cursorColumn();
        EXPECT_GE(row, 1) << length;
        // Row 15 is the last row for typing; the separator of the instant-talk list stands on row
        // 16.
        EXPECT_LE(row, 15) << length;
        EXPECT_GE(column, 1) << length;
        EXPECT_LE(column, 80) << length;
        // A word that lands on column 80 moves on whole, leaving a blank marker for it.
        std::string spoken = h.session.talk.talkLine;
        // The number of markers depends on where the words wrap, so they are taken out and only
        // the spoken words are compared.
        std::erase(spoken, '\0');
        EXPECT_EQ(spoken, "x long more ") << length;
        if (length <= 400) h.expectRowLayout();
    }
}

TEST(MacroExpansion, ALongPhraseWhoseKeyBeginsItsRowIsWrittenInPlace) {
    std::string phrase;
    for (int i = 0; i < 100; ++i) phrase += static_cast<char>('a' + i % 26);
    // The key begins a row either at the start of the line or after it has wrapped from column 66.
    // Such a phrase cannot gain room by moving down again, so it is written where it is and runs
    // over into the next row.
    for (const bool afterWrap : {false, true}) {
        Macros h({{"T", "the", "the"}, {"LPLP", phrase, "long"}});
        std::string keys;
        if (afterWrap)
            for (int i = 0; i < 13; ++i) keys += "abcd<space>";  // the key fills columns 66-69
        h.type(keys + "lplp<space>x<space>");
        h.run();
        const int first = afterWrap ? 2 : 1;
        // The first character is left out because it is a capital on the screen when it starts the
        // line. The other 79 fill the row, and the remaining 20 of the 100 stand on the next.
        EXPECT_EQ(h.text(first).substr(1), phrase.substr(1, 79)) << afterWrap;
        EXPECT_EQ(h.text(first + 1), phrase.substr(80) + " x") << afterWrap;
        EXPECT_EQ(recognitionTones(h), 1) << afterWrap;
        // 13 words of 5 characters fill 65 columns, so 15 markers cover columns 66 to 80. They
        // begin at offset 65 of the talk line.
        const std::string pad = afterWrap ? std::string(15, '\0') : "";
        EXPECT_EQ(h.session.talk.talkLine.substr(afterWrap ? 65 : 0), pad + "long x ") << afterWrap;
        h.expectRowLayout();
    }
}

TEST(MacroExpansion, AWordEndingAtColumn70WrapsAtOnce) {
    Macros h;
    std::string keys;
    for (int i = 0; i < 13; ++i) keys += "abcd<space>";
    bool wrappedAtOnce = false;
    // The probe comes before the SPACE, so it proves that the fifth letter, at column 70, moves
    // the word down by itself. One letter fewer would still stand on row 1.
    h.type(keys + "abcde").probe([&] { wrappedAtOnce = h.text(2) == "abcde"; });
    h.type("<space>t<space>");
    h.run();
    EXPECT_TRUE(wrappedAtOnce);
    EXPECT_EQ(h.text(2), "abcde the");
    std::string want;
    for (int i = 0; i < 13; ++i) want += "abcd ";
    EXPECT_EQ(h.session.talk.talkLine, want + std::string(15, '\0') + "abcde the ");
    h.expectRowLayout();
}

TEST(MacroExpansion, CorrectedWordsSoundTheRecognitionTone) {
    // A plural and a word in capitals are recognised like the plain word and sound one tone, not
    // two. The word vine has no correction and shows that ordinary words stay silent.
    const std::pair<const char*, int> cases[] = {
        {"wine<space>", 1}, {"wines<space>", 1}, {"WINES.", 1}, {"vine<space>", 0}};
    for (auto [keys, tones] : cases) {
        Macros h;
        h.type(keys);
        h.run();
        EXPECT_EQ(h.speaker.count(2500), tones) << keys;
    }
}

TEST(MacroExpansion, APluralFollowedByAMarkKeepsTheBlankAfterIt) {
    Macros h({{"T", "the", "the"}});
    // The mark supplies the blank, as no SPACE is typed between it and ok. The plural s goes after
    // the replacement: wyne gives "wynes" and the gives "thes". A corrected word changes only what
    // is spoken, so the screen keeps "Wines", while a macro changes both.
    EXPECT_EQ(h.go("wines.ok<space>ts.ok<enter>"), "wynes. ok thes. ok \r");
    EXPECT_EQ(h.text(1), "Wines. Ok thes. Ok");
}

}  // namespace
}  // namespace voxline
