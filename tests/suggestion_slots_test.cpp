// SPDX-License-Identifier: GPL-3.0-or-later
// The suggestion bar's slots: a word that stays among the suggestions after a key keeps its
// slot, and so its place on row 24 and its key; new words take the freed slots in rank order.
#include "talk_view/suggestion_slots.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "predict/model_file.hpp"
#include "predict/prediction.hpp"
#include "support/headless.hpp"
#include "support/scoped_env.hpp"
#include "talk_view/suggestion_bar.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;
using testing::ScopedEnv;

using Words = std::vector<std::string>;

std::vector<std::string> sortedWords(Words w) {
    std::erase(w, "");
    std::sort(w.begin(), w.end());
    return w;
}

TEST(SuggestionSlots, AWordThatStaysKeepsItsSlotAndNewWordsTakeTheFreedOnesInRankOrder) {
    struct Case {
        const char* name;
        Words shown, ranked, slots;
    } cases[] = {
        {"nothing shown: rank order", {}, {"a", "b", "c"}, {"a", "b", "c"}},
        {"the same words ranked anew stay put", {"a", "b", "c"}, {"c", "a", "b"}, {"a", "b", "c"}},
        {"a new word takes the slot of the one gone",
         {"a", "b", "c"},
         {"c", "d", "a"},
         {"a", "d", "c"}},
        {"new words fill freed slots first, then the end, in rank order",
         {"a", "b", "c"},
         {"e", "c", "d", "f"},
         {"e", "d", "c", "f"}},
        {"fewer words leave a gap, never move the word after it",
         {"a", "b", "c", "d"},
         {"d", "b"},
         {"", "b", "", "d"}},
        {"no gap is kept at the end", {"a", "b", "c"}, {"a"}, {"a"}},
        {"all new: rank order", {"a", "b"}, {"c", "d", "e"}, {"c", "d", "e"}},
        {"a gap is filled by a new word", {"", "b"}, {"b", "a"}, {"a", "b"}},
        {"none left", {"a", "b"}, {}, {}},
    };
    for (const Case& c : cases) {
        const Words got = keepSlots(c.shown, c.ranked);
        EXPECT_EQ(got, c.slots) << c.name;
        // Only where the words stand changes, never which words are shown.
        EXPECT_EQ(sortedWords(got), sortedWords(c.ranked)) << c.name;
    }
}

// The bar's part of row 24: the text given, double line after it.
std::string bar(const std::string& text) {
    return text + std::string(suggestionColumns - text.size(), '\xCD');
}

// Row 24 after one bar drawn over another: a word the row shows already stays at its column,
// unless the bar would then not fit, when every word follows the one before it.
TEST(SuggestionSlots, AWordOnTheRowAlreadyStaysAtItsColumnWhileTheBarFits) {
    struct Case {
        const char* name;
        Words before, after;
        std::string row;
    } cases[] = {
        {"a shorter word before it leaves room",
         {"aaaa", "bbbb"},
         {"cc", "bbbb"},
         "\x1B"
         "cc\xCD\xCD\xCD\x18"
         "bbbb"},
        {"the same word on another key is written anew",
         {"aaaa", "bbbb"},
         {"bbbb", "aaaa"},
         "\x1B"
         "bbbb\xCD\x18"
         "aaaa"},
        {"it would push a word past the bar's end",
         {std::string(24, 'a'), "", "bbbb"},
         {"cc", "", "bbbb", "dddddd"},
         "\x1B"
         "cc\xCD\x1E"
         "bbbb\xCD\x1F"
         "dddddd"},
        {"a bar wiped: every word after the one before",
         {},
         {"cc", "", "bbbb"},
         "\x1B"
         "cc\xCD\x1E"
         "bbbb"},
    };
    for (const Case& c : cases) {
        Headless h;
        h.session.settings.hand = "R";  // the keys' own glyphs (left-hand mode counts presses)
        drawSuggestions(h.session, c.before);
        drawSuggestions(h.session, c.after);
        EXPECT_EQ(h.row(24).substr(0, suggestionColumns), bar(c.row)) << c.name;
        EXPECT_TRUE(suggestionsShown(h.session, c.after)) << c.name;
    }
}

// The user's own words alone, none of them English, each said the given number of times on a
// line of its own ended by a full stop, so that no line leads into the next.
struct OwnWords : Headless {
    explicit OwnWords(const std::vector<std::pair<std::string, int>>& said) {
        writeStandardFiles("1", "R");  // the keys' own glyphs (left-hand mode counts presses)
        writeFile("Predict.cfg", "1\r\n");
        WordModel m;
        for (const auto& [word, times] : said)
            for (int i = 0; i < times; ++i) m.learn(word + ".");
        saveWordModel(dir.path() / "Predict.lm", m);
    }
    ~OwnWords() {
        if (session.prediction.general) session.prediction.general->waitUntilOpen();
    }
};

// Rows shown and keys: the bar before a letter and after it on row 24, each word behind the
// glyph of its key. A word that stays keeps its key and its column, the room before it double
// line, unless the words before it need that room; the key of a slot types the word it shows.
TEST(SuggestionSlots, TheBarAfterALetterKeepsTheWordsThatStayOnTheirKeysAndColumns) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    // Said often enough apart that the user's counts rank them, whatever the recency.
    const std::vector<std::pair<std::string, int>> said = {
        {"qxeat", 27}, {"qxbox", 24}, {"qxess", 21}, {"qxink", 18},
        {"qxelm", 15}, {"qxer", 12},  {"qxebbed", 9}};
    // The glyphs of the five keys: arrow left, arrow up, triangle up, triangle down, double
    // angle right; the double line between two.
    const std::string qx = "\x1Bqxeat\xCD\x18qxbox\xCD\x1Eqxess\xCD\x1Fqxink\xCD\xAFqxelm";
    const std::string qxe = "\x1Bqxeat\xCD\x18qxer\xCD\xCD\x1Eqxess\xCD\x1Fqxebbed\xCD\xAFqxelm";
    struct Case {
        const char* name;
        std::string before, barBefore, letter, barAfter, emptyKey, key, typed;
    } cases[] = {
        {"three stay on their keys and columns, two new fill the gaps in rank order", "qx", qx, "e",
         qxe, "", "<pgup>", "Qxess"},
        {"a longer word before one that stays moves it along", "qx", qx, "e", qxe, "", "<end>",
         "Qxelm"},
        {"the one left stays on its key and column, the others' keys stand empty", "qxe", qxe, "s",
         std::string(14, '\xCD') + "\x1Eqxess", "<left>", "<pgup>", "Qxess"},
        {"the word on the second key", "qx", qx, "b", std::string(7, '\xCD') + "\x18qxbox", "<end>",
         "<up>", "Qxbox"},
    };
    for (const Case& c : cases) {
        OwnWords h(said);
        // A letter at a time, each bar made before the next: the bar the letter starts from
        // is the one these keys leave.
        for (const char ch : c.before) h.type(std::string(1, ch) + "<pause:5>");
        const auto shows = [&](const std::string& text) {
            EXPECT_EQ(h.row(24).substr(0, suggestionColumns), bar(text)) << c.name;
        };
        h.probe([&] { shows(c.barBefore); });
        h.type(c.letter + "<pause:5>").probe([&] { shows(c.barAfter); });
        // A key whose slot stands empty types nothing.
        if (!c.emptyKey.empty())
            h.type(c.emptyKey + "<pause:5>").probe([&] {
                EXPECT_EQ(h.session.talk.currentWord, c.before + c.letter) << c.name;
            });
        h.type(c.key + "<pause:5>").probe([&] { EXPECT_EQ(h.text(1), c.typed) << c.name; });
        h.type("<f10>");
        h.run();
    }
}

}  // namespace
}  // namespace voxline
