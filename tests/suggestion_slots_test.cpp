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

// The user's own words alone, none of them English, each said the given number of times on a
// line of its own ended by a full stop, so that no line leads into the next.
struct OwnWords : Headless {
    explicit OwnWords(const std::vector<std::pair<std::string, int>>& said) {
        writeStandardFiles("1");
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

// The bar as row 24 shows it, up to its first run of two double lines: each slot's key glyph
// and word, one double line between two.
std::string barText(const Headless& h) {
    const std::string row = h.row(24).substr(0, suggestionColumns);
    return row.substr(0, row.find("\xCD\xCD"));
}

// Rows shown and keys: the bar before a letter and after it on row 24, each word behind the
// glyph of its key, and the key of a slot types the word that slot shows.
TEST(SuggestionSlots, TheBarAfterALetterKeepsTheWordsThatStayOnTheirKeys) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    // Said often enough apart that the user's counts rank them, whatever the recency.
    const std::vector<std::pair<std::string, int>> said = {
        {"qxeat", 27}, {"qxbox", 24}, {"qxess", 21}, {"qxink", 18},
        {"qxelm", 15}, {"qxerr", 12}, {"qxebb", 9}};
    // The glyphs of the five keys: arrow left, arrow up, triangle up, triangle down, double
    // angle right.
    struct Case {
        const char* name;
        std::string before, barBefore, letter, barAfter, emptyKey, key, typed;
    } cases[] = {
        {"three stay in place, two new fill the gaps in rank order", "qx",
         "\x1Bqxeat\xCD\x18qxbox\xCD\x1Eqxess\xCD\x1Fqxink\xCD\xAFqxelm", "e",
         "\x1Bqxeat\xCD\x18qxerr\xCD\x1Eqxess\xCD\x1Fqxebb\xCD\xAFqxelm", "", "<end>", "Qxelm"},
        {"the one left stays on its key, the others' keys stand empty", "qxe",
         "\x1Bqxeat\xCD\x18qxerr\xCD\x1Eqxess\xCD\x1Fqxebb\xCD\xAFqxelm", "s", "\x1Eqxess",
         "<left>", "<pgup>", "Qxess"},
        {"the word on the second key", "qx",
         "\x1Bqxeat\xCD\x18qxbox\xCD\x1Eqxess\xCD\x1Fqxink\xCD\xAFqxelm", "b", "\x18qxbox", "<end>",
         "<up>", "Qxbox"},
    };
    for (const Case& c : cases) {
        OwnWords h(said);
        // A letter at a time, each bar made before the next: the bar the letter starts from
        // is the one these keys leave.
        for (const char ch : c.before) h.type(std::string(1, ch) + "<pause:5>");
        h.probe([&] { EXPECT_EQ(barText(h), c.barBefore) << c.name; });
        h.type(c.letter + "<pause:5>").probe([&] { EXPECT_EQ(barText(h), c.barAfter) << c.name; });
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
