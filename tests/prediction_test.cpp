// SPDX-License-Identifier: GPL-3.0-or-later
// Word prediction: the user's own words, the general model, the suggestions on row 24 and the
// keys that take them, learning, and the model's file.
#include "predict/prediction.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "platform/line_file.hpp"
#include "predict/everyday_phrases.hpp"
#include "predict/model_file.hpp"
#include "support/headless.hpp"
#include "support/pty_process.hpp"
#include "support/scoped_env.hpp"
#include "talk_view/suggestion_bar.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;
using testing::ScopedEnv;

bool has(const std::vector<std::string>& v, const std::string& w) {
    return std::find(v.begin(), v.end(), w) != v.end();
}

TEST(WordModel, SuggestsTheUsersWordsForAPrefixTheWordSaidAfterThePreviousFirst) {
    Prediction p;
    p.model.learn("I would like a cup of tea, please.");
    p.model.learn("Could I have a cake?");
    p.model.learn("a cake and a cup");
    // "cup" follows "a" as often as "cake"; both come before "could", said after no "a".
    const std::vector<std::string> after = suggestWords(p, "thanks a c");
    ASSERT_GE(after.size(), 3u);
    EXPECT_TRUE(has({after[0], after[1]}, "cup") && has({after[0], after[1]}, "cake"));
    EXPECT_EQ(after[2], "could");
    // Digits, a word typed whole and a symbol in the word are no prefix to complete.
    EXPECT_TRUE(suggestWords(p, "a c2").empty());
    EXPECT_FALSE(has(suggestWords(p, "a cup"), "cup"));
    EXPECT_TRUE(suggestWords(p, "a c@").empty());
    // After a sentence mark nothing said before leads on: "I" then comes from the counts alone.
    EXPECT_EQ(suggestWords(p, "tea. ").front(), "a");
    p.model.forget("cup");
    EXPECT_FALSE(has(suggestWords(p, "a c"), "cup"));
    p.model.learn("a cup");  // said again, a word taken out stays out
    EXPECT_FALSE(has(suggestWords(p, "a c"), "cup"));
}

TEST(WordModel, ItsLinesReadBackAndADamagedLineIsRefusedWhole) {
    WordModel m;
    m.learn("see you soon");
    m.learn("see you");
    m.forget("soon");
    WordModel back;
    ASSERT_TRUE(back.fromLines(m.toLines()));
    EXPECT_EQ(back.toLines(), m.toLines());
    EXPECT_EQ(back.countOf("see"), 2u);
    EXPECT_TRUE(back.forgotten("soon"));
    for (const char* bad : {"w\tyou\t0", "w\tyou", "p\tsee\tyou\t-1", "w\tY0U\t3", "junk"}) {
        std::vector<std::string> lines = m.toLines();
        lines.push_back(bad);
        EXPECT_FALSE(back.fromLines(lines)) << bad;
        EXPECT_EQ(back.wordCount(), 0u) << bad;
    }
}

TEST(WordModel, StaysWithinItsBounds) {
    WordModel m;
    // Words of letters only: "a" to "zz..." counted once each, "often" many times.
    for (int i = 0; i < 3; ++i) m.learn("often often");
    std::string line;
    for (std::size_t n = 0; n < maxModelWords + 100; ++n) {
        std::string w;
        for (std::size_t k = n;; k /= 26) {
            w.push_back(static_cast<char>('a' + k % 26));
            if (k < 26) break;
        }
        line += w + " ";
        if (line.size() > 4000) {
            m.learn(line);
            line.clear();
        }
    }
    m.learn(line);
    EXPECT_LE(m.wordCount(), maxModelWords);
    EXPECT_LE(m.pairCount(), maxModelPairs);
    EXPECT_EQ(m.countOf("often"), 6u);  // the rarest go first
}

TEST(GeneralModel, LibpresageAndTheVocabularyCompleteTheWordFromEverydayEnglish) {
    ASSERT_TRUE(std::filesystem::exists(presageDatabase)) << "install libpresage-data";
    ASSERT_TRUE(std::filesystem::exists(vocabularyPath())) << vocabularyPath();
    GeneralModel g;
    ASSERT_TRUE(g.waitUntilOpen());
    EXPECT_TRUE(has(g.suggest("how are y", 5), "you"));
    for (const std::string& w : g.suggest("what t", 10)) EXPECT_EQ(w.rfind('t', 0), 0u) << w;
    // Without the n-gram data the vocabulary still completes words; without either, nothing.
    GeneralModel wordsOnly("/nonexistent/presage.db");
    ASSERT_TRUE(wordsOnly.waitUntilOpen());
    EXPECT_TRUE(wordsOnly.suggest("how are y", 5).empty());
    ASSERT_FALSE(wordsOnly.frequent("tod", 5).empty());
    EXPECT_EQ(wordsOnly.frequent("tod", 5).front().first, "today");
    GeneralModel missing("/nonexistent/presage.db", "/nonexistent/words.txt",
                         "/nonexistent/phrases.txt");
    EXPECT_FALSE(missing.waitUntilOpen());
    EXPECT_TRUE(missing.suggest("how are y", 5).empty());
    EXPECT_TRUE(missing.frequent("tod", 5).empty());
}

// The everyday phrases say what follows what within a phrase, and what phrases begin with; no
// pair runs from one phrase into the next. A file with anything but small letters, apostrophes
// and blanks in a phrase, or under another header, is refused whole.
TEST(EverydayPhrases, LeadOnWithinAPhraseAndADamagedFileIsRefusedWhole) {
    EverydayPhrases shipped;
    ASSERT_TRUE(shipped.load(phrasesPath())) << phrasesPath();
    EXPECT_GT(shipped.said.countOf("you"), 0u);
    const auto has = [](const auto& counted, const std::string& w) {
        return std::any_of(counted.begin(), counted.end(),
                           [&](const auto& e) { return e.first == w; });
    };
    EverydayPhrases p;
    ASSERT_TRUE(p.fromLines(
        {"VOXLINE phrases 1", "# a notice", "see you soon", "", "thank you", "soon enough"}));
    EXPECT_TRUE(has(p.said.countedAfter("see", "you", ""), "soon"));
    EXPECT_TRUE(has(p.said.countedAfter("thank", ""), "you"));
    EXPECT_FALSE(has(p.said.countedAfter("soon", ""), "thank")) << "across phrases";
    EXPECT_FALSE(has(p.said.countedAfter("you", ""), "soon enough"));
    EXPECT_EQ(p.starts.counted("").size(), 3u);  // see, thank, soon
    EXPECT_FALSE(has(p.starts.counted(""), "you"));
    for (const char* bad : {"Thank you", "call 999", "tea\tplease", "yes."}) {
        EverydayPhrases d;
        EXPECT_FALSE(d.fromLines({"VOXLINE phrases 1", "thank you", bad})) << bad;
        EXPECT_TRUE(d.empty()) << bad;
    }
    EverydayPhrases wrongHeader;
    EXPECT_FALSE(wrongHeader.fromLines({"VOXLINE vocabulary 1", "thank you"}));
    EverydayPhrases missing;
    EXPECT_FALSE(missing.load("/nonexistent/phrases.txt"));
    EXPECT_TRUE(missing.empty());
}

TEST(Vocabulary, HoldsEverydayWordsAndContractionsWholeAndRefusesADamagedFile) {
    Vocabulary v;
    ASSERT_TRUE(v.load(vocabularyPath()));
    for (const char* w : {"today", "tomorrow", "tonight", "hello", "nurse", "radio", "tablets",
                          "okay", "don't", "can't", "it's", "i'll"})
        EXPECT_TRUE(v.contains(w)) << w;
    for (const char* w : {"dorian", "sibyl", "etext", "hellenic", "don", "didn", "t", "s", "ll"})
        EXPECT_FALSE(v.contains(w)) << w;
    // Bad lines: no count, a count of 0, a capital, a digit.
    for (const char* bad : {"you", "you\t0", "You\t5", "y0u\t5", "you\t5x"}) {
        Vocabulary d;
        EXPECT_FALSE(d.fromLines({"VOXLINE vocabulary 1", "the\t9", bad})) << bad;
        EXPECT_TRUE(d.empty()) << bad;
    }
    Vocabulary wrongHeader;
    EXPECT_FALSE(wrongHeader.fromLines({"VOXLINE words 1", "the\t9"}));
}

// What this user is likely to say next comes first: each row learns its lines in order, types
// past, and expects the word it names on the bar (first on it where the row says so) before the
// words it names after it, and never the words it forbids.
TEST(Prediction, RanksByWhatThisUserIsLikelyToSayNext) {
    ASSERT_TRUE(std::filesystem::exists(vocabularyPath())) << vocabularyPath();
    enum Place { Anywhere, First };
    struct Case {
        const char* name;
        std::vector<std::string> learned;
        std::string past, word;
        Place place;
        std::vector<std::string> after, never;
        // clang-format off
    } cases[] = {
        {"a word said once beats the general model", {"helen is here"}, "hel", "helen", First, {}, {}},
        {"nothing learned: everyday words", {}, "hel", "hello", Anywhere, {}, {"hellenic", "hells"}},
        {"the word said lately beats the one said before",
         {"go to the bathroom", "go to the bank"}, "the ba", "bank", First, {"bathroom"}, {}},
        {"and the other way round", {"go to the bank", "go to the bathroom"}, "the ba",
         "bathroom", First, {"bank"}, {}},
        {"a word said often long ago beats one said once lately",
         {"the garden", "the garden", "the garden", "the garage"}, "the ga", "garden", First,
         {"garage"}, {}},
        {"the word said after the previous one beats a word said more often",
         {"a cup of tea", "cake", "cake cake"}, "a c", "cup", First, {"cake"}, {}},
        {"two words before beat one", {"we sat on rugs", "cats lay on mats", "cats lay on mats"},
         "we sat on ", "rugs", First, {"mats"}, {}},
        {"a line goes on from the line before", {"good morning", "how are you", "good morning"},
         "", "how", First, {}, {}},
        {"a contraction whole", {}, "i do", "don't", Anywhere, {}, {"don", "t"}},
        {"after can no piece of can't", {}, "can ", "", Anywhere, {}, {"t", "s", "ll"}},
        {"after a contraction's first half", {}, "i don", "don't", First, {}, {"t"}},
        {"can't whole", {}, "i ca", "can't", Anywhere, {}, {"t"}},
        {"the user's contraction", {"i'll be there"}, "i'", "i'll", First, {}, {"ll"}},
        {"nothing learned: what follows in everyday phrases", {}, "thank ", "you", First, {}, {}},
        {"two words of a phrase before beat one", {}, "change the ", "channel", First, {}, {}},
        {"what the user said after a word beats the phrases", {"thank goodness"}, "thank ",
         "goodness", First, {"you"}, {}},
        {"a word's start offers no word just for being said often", {}, "my zebra ", "", Anywhere,
         {}, {"you", "i"}},
        {"nothing learned: a line begins as everyday phrases begin", {}, "", "i", First, {}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        Prediction p;
        p.general = std::make_unique<GeneralModel>();
        ASSERT_TRUE(p.general->waitUntilOpen());
        for (const std::string& l : c.learned) p.model.learn(l);
        const std::vector<std::string> got = suggestWords(p, c.past);
        std::string all;
        for (const std::string& w : got) all += w + " ";
        if (!c.word.empty()) {
            const auto at = std::find(got.begin(), got.end(), c.word);
            ASSERT_NE(at, got.end()) << c.name << ": " << all;
            if (c.place == First) {
                EXPECT_EQ(at, got.begin()) << c.name << ": " << all;
            }
            for (const std::string& later : c.after) {
                const auto it = std::find(got.begin(), got.end(), later);
                EXPECT_TRUE(it == got.end() || it > at) << c.name << ": " << all;
            }
        }
        for (const std::string& bad : c.never) EXPECT_FALSE(has(got, bad)) << c.name << ": " << all;
        for (const std::string& w : got)
            EXPECT_TRUE(w.size() > 1 || w == "a" || w == "i") << c.name << ": " << all;
    }
}

// A run with prediction on and a model of the user's words built from the lines.
struct Predicting : Headless {
    explicit Predicting(const std::vector<std::string>& learned = {},
                        const std::string& hand = "L") {
        writeStandardFiles("1", hand);
        writeFile("Word.dic", crlfLines({"WINE", "wyne"}));
        writeFile("Macro.Lst",
                  crlfLines({"T", "the", "the", "BRB", "be right back", "be right back"}));
        writeFile("Predict.cfg", "1\r\n");
        WordModel m;
        for (const std::string& l : learned) m.learn(l);
        saveWordModel(dir.path() / "Predict.lm", m);
    }
    // The test ends only once the library has opened: a thread still inside it would meet the
    // exit handlers of the test program (the program itself then ends without them).
    ~Predicting() {
        if (session.prediction.general) session.prediction.general->waitUntilOpen();
    }
    // Types prefix, then the key of the suggestion word, wherever it stands on the bar, then rest.
    void take(const std::string& prefix, const std::string& word, const std::string& rest) {
        // The suggestions come when no key follows within a millisecond.
        type(prefix + "<pause:5>");
        probe([this, word, rest] {
            const std::vector<std::string>& shown = session.prediction.shown;
            const auto at = std::find(shown.begin(), shown.end(), word);
            ASSERT_NE(at, shown.end()) << word << " is not suggested";
            static const char* keys[] = {"<left>", "<up>", "<pgup>", "<pgdn>", "<end>"};
            source.type(std::string(keys[at - shown.begin()]) + rest);
        });
    }
};

TEST(Prediction, TakingASuggestionSendsWhatTypingTheWordSends) {
    ScopedEnv env("VOXLINE_PREDICT", std::nullopt);
    const std::string longStart(64, 'x');
    struct Case {
        const char* name;
        std::string learned, before, prefix, word;
    } cases[] = {
        {"a macro", "brb brb", "", "b", "brb"},
        {"a corrected word", "wine wine", "the ", "wi", "wine"},
        {"a number before it", "cups cups", "2 ", "c", "cups"},
        {"a capital at the line's start", "would would", "", "w", "would"},
        {"the wrap at column 70", "would would", longStart + " ", "wo", "would"},
        {"the plural of a macro", "brbs brbs", "", "br", "brbs"},
    };
    for (const Case& c : cases) {
        // The word, its blank and a word after it.
        Predicting typed({c.learned, c.learned});
        typed.type(c.before + c.word + " ok<enter><f10>");
        typed.run();
        Predicting taken({c.learned, c.learned});
        taken.take(c.before + c.prefix, c.word, "ok<enter><f10>");
        taken.run();
        EXPECT_EQ(taken.link.sent, typed.link.sent) << c.name;
        ASSERT_FALSE(typed.link.sent.empty()) << c.name;
        for (int r = 1; r <= 15; ++r) EXPECT_EQ(taken.row(r), typed.row(r)) << c.name << r;
    }
}

// The suggestion key types the word and its blank; ENTER right after it ends the line as ENTER
// after the typed word does, with no blank marker of its own.
TEST(Prediction, TakingTheLastWordThenEnterSendsWhatTypingItThenEnterSends) {
    ScopedEnv env("VOXLINE_PREDICT", std::nullopt);
    struct Case {
        const char* name;
        std::string learned, before, prefix, word;
    } cases[] = {
        {"a word alone", "help help", "", "he", "help"},
        {"the last of three", "please help me", "please help ", "", "me"},
        {"a macro", "brb brb", "i will ", "b", "brb"},
        {"a corrected word", "wine wine", "the ", "wi", "wine"},
        {"a contraction", "don't don't", "i ", "do", "don't"},
    };
    for (const Case& c : cases) {
        Predicting typed({c.learned, c.learned});
        typed.type(c.before + c.word + "<enter><f10>");
        typed.run();
        Predicting taken({c.learned, c.learned});
        taken.take(c.before + c.prefix, c.word, "<enter><f10>");
        taken.run();
        ASSERT_FALSE(typed.link.sent.empty()) << c.name;
        EXPECT_EQ(taken.link.sent, typed.link.sent) << c.name;
        for (int r = 1; r <= 15; ++r) EXPECT_EQ(taken.row(r), typed.row(r)) << c.name << r;
    }
}

// In left-hand mode the grave accent takes the first suggestion, and pressed again right after,
// puts the next word of the same bar in place of the one it took; after the last word it brings
// back what was typed ("" below), and then the first again. Each row presses it until `from`
// stands, then until `to` stands, then types rest; the line, the screen and what is sent are then
// those of typing `to` by hand, its blank (none when ENTER comes right after it) and rest.
TEST(Prediction, TheLeftHandsKeyGoesThroughTheBarAsIfEachWordWereTyped) {
    ScopedEnv env("VOXLINE_PREDICT", std::nullopt);
    const std::string longStart(64, 'x');
    struct Case {
        const char* name;
        std::vector<std::string> learned;
        std::string before, prefix, from, to, rest;
    } cases[] = {
        {"the first word", {"help hello"}, "", "he", "help", "help", "ok<enter>"},
        {"another word in its place", {"help hello"}, "", "he", "help", "hello", "ok<enter>"},
        {"the last word then ENTER",
         {"please help me", "please help mum"},
         "please help ",
         "",
         "me",
         "mum",
         "<enter>"},
        {"a macro's phrase replaced", {"brb bring"}, "i will ", "b", "brb", "bring", "ok<enter>"},
        {"by a macro's phrase", {"brb bring"}, "i will ", "b", "bring", "brb", "ok<enter>"},
        {"a corrected word replaced", {"wine wind"}, "the ", "wi", "wine", "wind", "ok<enter>"},
        {"a number before it", {"cups cake"}, "2 ", "c", "cups", "cake", "ok<enter>"},
        {"the capital at the line's start", {"would want"}, "", "w", "would", "want", "ok<enter>"},
        {"a word wrapped at column 70 replaced",
         {"wonderful wow"},
         longStart + " ",
         "wo",
         "wonderful",
         "wow",
         "ok<enter>"},
        {"by a word that wraps",
         {"wonderful wow"},
         longStart + " ",
         "wo",
         "wow",
         "wonderful",
         "ok<enter>"},
        {"what was typed after the last word", {"help hello"}, "", "he", "help", "", "lm<enter>"},
        {"and the first again", {"help hello"}, "", "he", "", "help", "ok<enter>"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> learned = c.learned;
        learned.insert(learned.end(), c.learned.begin(), c.learned.end());
        Predicting taken(learned);
        taken.type(c.before + c.prefix + "<pause:5>");
        taken.probe([&] {
            // The words of the bar in their order (a slot without one is passed over), then
            // what was typed, and round again.
            std::vector<std::string> bar;
            for (const std::string& w : taken.session.prediction.shown)
                if (!w.empty()) bar.push_back(w);
            const auto place = [&](const std::string& w) {
                const auto at = w.empty() ? bar.end() : std::find(bar.begin(), bar.end(), w);
                EXPECT_TRUE(w.empty() || at != bar.end()) << c.name << ": no " << w;
                return static_cast<std::size_t>(at - bar.begin());
            };
            const std::size_t presses =
                place(c.from) + 1 +
                (place(c.to) + bar.size() + 1 - place(c.from)) % (bar.size() + 1);
            taken.source.type(std::string(presses, '`') + c.rest + "<f10>");
        });
        taken.run();
        // A word taken has its blank, unless ENTER comes right after it.
        const std::string blank = c.to.empty() || c.rest.rfind("<enter>", 0) == 0 ? "" : " ";
        Predicting typed(learned);
        typed.type(c.before + (c.to.empty() ? c.prefix : c.to + blank) + c.rest + "<f10>");
        typed.run();
        ASSERT_FALSE(typed.link.sent.empty()) << c.name;
        EXPECT_EQ(taken.link.sent, typed.link.sent) << c.name;
        for (int r = 1; r <= 15; ++r) EXPECT_EQ(taken.row(r), typed.row(r)) << c.name << r;
    }
}

// In left-hand mode the bar shows the left hand's key before the first word and the number of
// presses before the others, and marks the word the key put into the line while the same bar
// stands to choose from; the next letter brings the next word's bar. In right-hand mode the
// glyphs are the arrows' as before.
TEST(Prediction, TheBarShowsTheLeftHandsKeyAndTheWordItPutInTheLine) {
    ScopedEnv env("VOXLINE_PREDICT", std::nullopt);
    const auto glyphs = [](const std::string& bar) {
        std::string out;
        for (std::size_t i = 0; i < suggestionColumns; ++i)
            if (i == 0 || (bar[i - 1] == '\xCD' && bar[i] != '\xCD')) out.push_back(bar[i]);
        return out;
    };
    for (const std::string hand : {"L", "R"}) {
        Predicting h({"help hello helm", "help hello helm"}, hand);
        std::vector<std::string> bar;
        h.type("he<pause:5>").probe([&] {
            bar = h.session.prediction.shown;
            ASSERT_GE(bar.size(), 3u) << hand;
            EXPECT_EQ(glyphs(h.row(24)).substr(0, 3), hand == "L" ? "`23" : "\x1B\x18\x1E")
                << h.row(24);
        });
        if (hand == "R") {
            h.type("<f10>");
            h.run();
            continue;
        }
        h.type("`<pause:5>").probe([&] {
            EXPECT_EQ(h.session.prediction.shown, bar);
            EXPECT_EQ(glyphs(h.row(24)).substr(0, 3),
                      "\x10"
                      "23")
                << h.row(24);
            EXPECT_EQ(h.row(24).find(bar[0]), 1u) << h.row(24);
        });
        h.type("`<pause:5>").probe([&] {
            EXPECT_EQ(h.session.prediction.shown, bar);
            EXPECT_EQ(glyphs(h.row(24)).substr(0, 3),
                      "`\x10"
                      "3")
                << h.row(24);
        });
        h.type("h<pause:5>").probe([&] {
            EXPECT_EQ(glyphs(h.row(24)).find('\x10'), std::string::npos) << h.row(24);
            EXPECT_EQ(h.row(24)[0], '`') << h.row(24);
        });
        h.type("<f10>");
        h.run();
    }
    // Slots without a word, as a bar that keeps its words' places has them: the presses count
    // the words shown, and the key goes from word to word.
    Predicting h({"help hello helm", "help hello helm"});
    h.type("he<pause:5>").probe([&] {
        Prediction& p = h.session.prediction;
        p.shown = {"", "help", "", "hello"};
        drawSuggestions(h.session, p.shown);
        EXPECT_EQ(glyphs(h.row(24)).substr(0, 2), "`2") << h.row(24);
        h.source.type("``<pause:5>");
        h.source.probe([&] {
            EXPECT_EQ(h.session.talk.displayLine, "hello ");
            EXPECT_EQ(glyphs(h.row(24)).substr(0, 2), "`\x10") << h.row(24);
        });
        h.source.type("<f10>");
    });
    h.run();
}

// The grave accent is the left hand's suggestion key only on the talk screen, in left-hand mode,
// with prediction on and unshifted: in right-hand mode, with the one-shot shift (the tilde) and
// in the menus that type it, it does what it does with prediction off.
TEST(Prediction, TheGraveAccentKeepsItsJobWhereverItIsNotTheLeftHandsKey) {
    const struct {
        const char* name;
        const char* hand;
        const char* keys;
    } cases[] = {
        {"right-hand mode", "R", "he`lp ok<enter><f10>"},
        {"the tilde", "L", "he<rshift>`lp ok<enter><f10>"},
        {"the macro menu's phrase", "L", "q<lalt>z<enter>a`b<enter>y<esc>qz<enter><f10>"},
        {"the word menu's spelling", "L", "hello<space><tab>Wine<enter>wy`ne<enter>y<f10>"},
    };
    for (const auto& c : cases) {
        std::string rows[2], sent[2], files[2];
        for (const int on : {0, 1}) {
            ScopedEnv env("VOXLINE_PREDICT", on ? "1" : "0");
            Predicting h({"help hello helm", "help hello helm"}, c.hand);
            h.type(c.keys);
            h.run();
            for (int r = 1; r <= 23; ++r) rows[on] += h.row(r) + "\n";
            for (const std::string& l : h.link.sent) sent[on] += l + "\n";
            files[on] = h.file("Macro.Lst") + h.file("Word.dic");
        }
        EXPECT_NE(sent[0], "") << c.name;
        EXPECT_EQ(sent[1], sent[0]) << c.name;
        EXPECT_EQ(rows[1], rows[0]) << c.name;
        EXPECT_EQ(files[1], files[0]) << c.name;
    }
}

// What the synthesizer hears for digits is no word the user wrote: it is never learned, while
// the words around it are.
TEST(Prediction, LearnsTheWrittenWordsNeverTheNumberWordsOfDigits) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h;
    h.type(
        "i am 17 now<enter>i am 17 now<enter>we met at 12 and 230 people came<enter>"
        "i am <pause:5>");
    h.probe([&] {
        for (const char* w : {"seven", "teen", "seventeen", "twelve", "thirty", "hundred"})
            EXPECT_FALSE(has(h.session.prediction.shown, w)) << w;
    });
    h.type("<f10>");
    h.run();
    const std::string file = h.file("Predict.lm");
    for (const char* w : {"seven", "teen", "twelve", "two", "thirty", "hundred"})
        EXPECT_EQ(file.find(std::string("\t") + w + "\t"), std::string::npos) << w;
    for (const char* w : {"\tam\t", "\tnow\t", "\tpeople\t", "\tcame\t"})
        EXPECT_NE(file.find(w), std::string::npos) << w;
}

// The bar shows only words a key can take: none while the corrected-words list is up (the keys
// beep there), and none while the demonstration shows a line, whose keys would start a new one.
TEST(Prediction, ShowsOnlyWhatAKeyCanTake) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    const std::string emptyBar(37, '\xCD');
    {
        // With a learned model the first line's words are offered before the first key.
        Predicting h({"would you like tea", "would you like tea"});
        h.type("<pause:5>").probe([&] {
            EXPECT_NE(h.row(24).find("would"), std::string::npos) << h.row(24);
        });
        h.type("w<pause:5>").probe([&] { EXPECT_NE(h.row(24).substr(0, 37), emptyBar); });
        h.type("<lctrl><pause:5>").probe([&] {
            EXPECT_EQ(h.session.talk.wordListShown, 1);
            EXPECT_EQ(h.row(24).substr(0, 37), emptyBar);
            EXPECT_TRUE(h.session.prediction.shown.empty());
        });
        h.type("<esc><pause:5>").probe([&] { EXPECT_NE(h.row(24).substr(0, 37), emptyBar); });
        h.type("<f10>");
        h.run();
    }
    {
        Predicting h({"would you like tea", "would you like tea"});
        std::string during;
        h.type("x<pause:5>would you <pause:5>").probe([&] {
            EXPECT_NE(h.row(24).substr(0, 37), emptyBar) << "the line's next word is offered";
        });
        h.type("<enter><pause:1000>").probe([&] { during = h.row(24).substr(0, 37); });
        h.type("<left><pause:3000>").probe([&] {
            EXPECT_EQ(h.session.talk.currentWord, "");
            EXPECT_TRUE(h.session.talk.newLinePending == 1) << "no word went into a new line";
        });
        h.type("<f10>");
        h.run({"/S"});
        EXPECT_EQ(during, emptyBar);
    }
}

// Every cell with its colours, and the cursor.
std::string screenBytes(const TextScreen& scr) {
    std::string out;
    for (int r = 1; r <= TextScreen::rows; ++r)
        for (int c = 1; c <= TextScreen::columns; ++c) {
            const auto& cell = scr.cell(r, c);
            out.push_back(static_cast<char>(cell.ch));
            out.push_back(static_cast<char>(cell.fg));
            out.push_back(static_cast<char>(cell.bg));
        }
    return out + std::to_string(scr.cursorRow()) + "," + std::to_string(scr.cursorColumn());
}

TEST(Prediction, OffTheScreenIsTodaysAndItsKeysDoNothing) {
    // Off by default, and off by VOXLINE_PREDICT=0 over a setting file that turns it on.
    for (const std::optional<std::string>& env :
         {std::optional<std::string>(), std::optional<std::string>("0")}) {
        ScopedEnv e("VOXLINE_PREDICT", env);
        std::string screens[2];
        for (int withKeys = 0; withKeys < 2; ++withKeys) {
            Headless h;
            h.writeStandardFiles("1");
            if (env) h.writeFile("Predict.cfg", "1\r\n");
            const std::string k = withKeys ? "<left><up><pgup><pgdn><end><f12>" : "";
            h.type("i w" + k + "ould like t" + k + " ").probe([&] {
                screens[withKeys] = screenBytes(h.screen);
            });
            h.type("<enter><f10>");
            h.run();
            EXPECT_FALSE(h.fileExists("Predict.lm"));
            EXPECT_EQ(h.speaker.beeps(), 0);
        }
        EXPECT_EQ(screens[1], screens[0]);
        EXPECT_EQ(screens[0][23 * 80 * 3], '\xCD') << "row 24 starts with the double line";
    }
}

TEST(Prediction, TheSuggestionsStandOnRow24AndLeaveTheMemoBarAlone) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h({"would you like tea", "would you like tea"});
    std::string before;
    h.type("w<pause:5>").probe([&] {
        const std::string bar = h.row(24);
        // The word the user said twice is among the first, after its key's glyph: in left-hand
        // mode the grave accent, or the number of its presses.
        EXPECT_TRUE(bar.find("`would") == 0 || bar.find("2would") != std::string::npos) << bar;
        EXPECT_EQ(bar.substr(37), std::string(23, '\xCD') + " <HOME>-Save memo " + "\xCD\xCD");
        EXPECT_EQ(h.screen.cell(24, 1).fg, h.session.colours.statusForeColour);
    });
    h.type("<f10>");
    h.run();
}

// Keys that redraw row 24 or the whole talk screen leave the suggestions standing: no writing of
// the screen shows the bar blank in between, as a blank bar drawn again a moment later would.
TEST(Prediction, TheBarIsNeverWrittenBlankWhileKeysRedrawTheRowItStandsOn) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    const struct {
        const char* name;
        const char* keys;
    } ways[] = {

        {"help and back", "<f1><esc>"},
    };
    for (const auto& way : ways) {
        Predicting h({"would you like tea", "would you like tea"});
        std::vector<std::string> frames;
        bool watching = false;
        // The writings of the talk screen only, known by its status line: the help screen has
        // rows of its own.
        h.source.onScreenWritten([&] {
            if (watching && h.row(25).rfind("<Esc>-Clr", 0) == 0)
                frames.push_back(h.row(24).substr(0, suggestionColumns));
        });
        const std::string blank(suggestionColumns, '\xCD');
        h.type("i w<pause:5>").probe([&] {
            ASSERT_NE(h.row(24).substr(0, suggestionColumns), blank) << way.name;
            watching = true;
        });
        h.type(std::string(way.keys) + "<pause:5>").probe([&] { watching = false; });
        h.type("<f10>");
        h.run();
        ASSERT_FALSE(frames.empty()) << way.name;
        for (std::size_t i = 0; i < frames.size(); ++i)
            EXPECT_NE(frames[i], blank) << way.name << ": writing " << i << " of " << frames.size();
    }
}

// The key of the suggestion word on the bar, or "" when it is not shown.
std::string keyOf(const Session& s, const std::string& word) {
    static const char* keys[] = {"<left>", "<up>", "<pgup>", "<pgdn>", "<end>"};
    const std::vector<std::string>& shown = s.prediction.shown;
    const auto at = std::find(shown.begin(), shown.end(), word);
    return at == shown.end() ? "" : keys[at - shown.begin()];
}

TEST(Prediction, LearningSurvivesF10AndATakenOutWordIsNeverSuggestedAgain) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting first;
    first.type("zebras graze<enter><f10>");
    first.run();
    ASSERT_TRUE(first.fileExists("Predict.lm"));
    Predicting second;
    second.writeFile("Predict.lm", first.file("Predict.lm"));
    second.type("zebras g<pause:5>").probe([&] {
        const std::string key = keyOf(second.session, "graze");
        ASSERT_NE(key, "") << "the word learned in the run before is suggested";
        second.source.type("<f12>" + key + "<pause:5>");
        second.source.probe([&] { EXPECT_EQ(keyOf(second.session, "graze"), ""); });
        second.source.type("<f10>");
    });
    second.run();
    Predicting third;
    third.writeFile("Predict.lm", second.file("Predict.lm"));
    third.type("zebras graze<enter>zebras g<pause:5>").probe([&] {
        EXPECT_EQ(keyOf(third.session, "graze"), "") << "taken out for good";
    });
    third.type("<f10>");
    third.run();
}

// F12 right after a word was taken out puts it back whole; after any other key it arms the
// next forget as always.
TEST(Prediction, TakingAWordOutCanBeUndoneWithF12RightAfter) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    for (const bool keyBetween : {false, true}) {
        Predicting h({"zebras graze", "zebras graze"});
        h.type("zebras g<pause:5>").probe([&] {
            const std::string key = keyOf(h.session, "graze");
            ASSERT_NE(key, "");
            h.source.type("<f12>" + key + "<pause:5>");
            h.source.probe([&] {
                EXPECT_EQ(keyOf(h.session, "graze"), "");
                EXPECT_EQ(h.row(24).rfind("F12-Undo ", 0), 0u) << h.row(24);
            });
            h.source.type(std::string(keyBetween ? "r<bs>" : "") + "<f12><pause:5>");
            h.source.probe([&] {
                if (keyBetween) {
                    EXPECT_EQ(keyOf(h.session, "graze"), "");
                    EXPECT_NE(h.row(24).rfind("F12-Undo ", 0), 0u) << h.row(24);
                } else {
                    EXPECT_NE(keyOf(h.session, "graze"), "");
                    EXPECT_EQ(h.session.prediction.model.countOf("graze"), 2u);
                }
            });
            h.source.type("<f12><f10>");
        });
        h.run();
        const std::string file = h.file("Predict.lm");
        if (keyBetween) {
            EXPECT_NE(file.find("x\tgraze"), std::string::npos);
        } else {
            EXPECT_NE(file.find("w\tgraze\t2"), std::string::npos);
            EXPECT_NE(file.find("p\tzebras\tgraze\t2"), std::string::npos);
        }
    }
}

// In left-hand mode the recall Shift, pressed while a word the grave accent took stands, takes
// that word out of the model and leaves it in the line; pressed again right after, it puts the
// word back. In right-hand mode the recall Shift there beeps, as with no letter typed, and the
// word stays in the model.
TEST(Prediction, InLeftHandModeTheRecallShiftTakesOutTheWordTheGraveAccentTook) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    for (const std::string hand : {"L", "R"}) {
        Predicting h({"zebras graze", "zebras graze"}, hand);
        const std::string recall = hand == "L" ? "<lshift>" : "<rshift>";
        h.type("zebras g<pause:5>").probe([&] {
            const std::vector<std::string>& shown = h.session.prediction.shown;
            const auto at = std::find(shown.begin(), shown.end(), "graze");
            ASSERT_NE(at, shown.end()) << hand;
            const std::string take =
                hand == "L" ? std::string(at - shown.begin() + 1, '`') : keyOf(h.session, "graze");
            h.source.type(take + recall + "<pause:5>");
            h.source.probe([&] {
                const Prediction& p = h.session.prediction;
                EXPECT_EQ(h.session.talk.displayLine, "zebras graze ") << hand;
                EXPECT_EQ(p.model.forgotten("graze"), hand == "L") << hand;
                EXPECT_EQ(h.speaker.beeps(), hand == "L" ? 0 : 1) << hand;
                if (hand == "R") return h.source.type("<f10>");
                EXPECT_EQ(h.row(24).rfind("Shift-Undo ", 0), 0u) << h.row(24);
                h.source.type(recall + "<pause:5>g<pause:5>");
                h.source.probe([&] {
                    EXPECT_NE(keyOf(h.session, "graze"), "") << "put back";
                    EXPECT_EQ(h.session.prediction.model.countOf("graze"), 2u);
                    EXPECT_EQ(h.speaker.beeps(), 0);
                });
                h.source.type("<f10>");
            });
        });
        h.run();
    }
}

// A word taken out is never suggested again, from the user's words or from the general model,
// after it is said again, and after the model has been written and read back.
TEST(Prediction, AWordTakenOutIsNeverSuggestedFromAnyModel) {
    Prediction p;
    p.on = true;
    p.general = std::make_unique<GeneralModel>();
    ASSERT_TRUE(p.general->waitUntilOpen()) << "install libpresage-data";
    const std::string past = "how are y";
    ASSERT_TRUE(has(p.general->suggest(past, maxSuggestions), "you"));
    for (int i = 0; i < 3; ++i) p.model.learn("you are young");
    ASSERT_TRUE(has(suggestWords(p, past), "you"));
    p.model.forget("you");
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "taken out";
    p.model.learn("you said it, you");
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "said again";
    WordModel back;
    ASSERT_TRUE(back.fromLines(p.model.toLines()));
    p.model = std::move(back);
    EXPECT_FALSE(has(suggestWords(p, past, 50), "you")) << "read back";
    EXPECT_TRUE(has(suggestWords(p, past, 50), "young")) << "the others stay";
}

// ENTER again speaks the line again; the model learns it once, as it was said once.
TEST(Prediction, EnterRepeatingALineDoesNotTeachItAgain) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h;
    h.type("zebras graze<enter><enter><enter><f10>");
    h.run();
    ASSERT_EQ(h.link.sent.size(), 3u) << "ENTER again repeats the line";
    WordModel back;
    ASSERT_TRUE(back.fromLines(splitLines(h.file("Predict.lm"))));
    EXPECT_EQ(back.countOf("zebras"), 1u);
    EXPECT_EQ(back.countOf("graze"), 1u);
}

// A model that cannot be read may hold all the user has taught it: it is left as it is, and the
// run's fresh model is not written over it.
TEST(Prediction, AModelThatCannotBeReadIsKeptAndNotWrittenOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    ScopedEnv env("VOXLINE_PREDICT", "1");
    Predicting h({"zebras graze"});
    const std::string before = h.file("Predict.lm");
    const std::filesystem::path model = h.dir.path() / "Predict.lm";
    ASSERT_EQ(::chmod(model.c_str(), 0), 0);
    std::string notice;
    h.probe([&] {
        for (int r = 1; r <= 25; ++r) notice += h.text(r) + " ";
    });
    h.type("x").type("brb zebras<enter><f10>");
    h.run();
    EXPECT_NE(notice.find("Predict.lm is not read"), std::string::npos) << notice;
    ASSERT_EQ(::chmod(model.c_str(), 0600), 0);
    EXPECT_EQ(h.file("Predict.lm"), before);
}

TEST(Prediction, ADamagedModelGetsANoticeAndAFreshModelAndNothingElseIsLost) {
    ScopedEnv env("VOXLINE_PREDICT", "1");
    // The same keys with no model file at all: what the run sends and keeps.
    Predicting sound;
    std::filesystem::remove(sound.dir.path() / "Predict.lm");
    sound.type("brb zebras<enter><f10>");
    sound.run();
    Predicting h;
    const std::string damaged = "VOXLINE words 1\r\nw\tzebras\tmany\r\n";
    h.writeFile("Predict.lm", damaged);
    h.probe([&] {
        std::string shown;
        for (int r = 1; r <= 25; ++r) shown += h.text(r) + " ";
        EXPECT_NE(shown.find("Predict.lm is damaged"), std::string::npos) << shown;
        EXPECT_NE(shown.find("fresh model"), std::string::npos) << shown;
    });
    h.type("x").type("brb zebras<enter><f10>");
    h.run();
    EXPECT_EQ(h.link.sent, sound.link.sent);
    EXPECT_EQ(h.file("Predict.lm.bak"), damaged);
    for (const char* f : {"Macro.Lst", "Word.dic", "Voxline.cfg", "Predict.lm"})
        EXPECT_EQ(h.file(f), sound.file(f)) << f;
    WordModel back;
    ASSERT_TRUE(back.fromLines(splitLines(h.file("Predict.lm"))));
    EXPECT_EQ(back.countOf("zebras"), 1u);
}

// The real program on a terminal: a line spoken, then the program stopped by the signal. The
// model on disk is then the old one whole or the new one, never a part.
TEST(Prediction, LearningSurvivesSigtermAndKill9LeavesTheOldModelOrTheNew) {
    for (int sig : {SIGTERM, SIGKILL}) {
        testing::TempDir dir;
        testing::writeStandardFiles(dir.path());
        WordModel old;
        old.learn("an old line");
        saveWordModel(dir.path() / "Predict.lm", old);
        testing::PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = {"/S"};
        o.workDir = dir.path();
        o.env = {{"VOXLINE_PREDICT", "1"}};
        testing::PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", 10000));
        p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
        p.type("zebras graze<enter>");
        ASSERT_TRUE(p.waitForText("< ZEBRAS GRAZE >", 10000)) << p.screen().dump();
        p.signal(sig);
        const std::optional<int> status = p.waitExit(10000);
        ASSERT_TRUE(status.has_value()) << sig;
        WordModel back;
        ASSERT_TRUE(back.fromLines(readLineFile(dir.path() / "Predict.lm"))) << sig;
        EXPECT_EQ(back.countOf("old"), 1u) << sig;
        if (sig == SIGTERM) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
            EXPECT_EQ(back.countOf("zebras"), 1u) << "saved at the signal";
        } else {
            EXPECT_LE(back.countOf("zebras"), 1u);
        }
    }
}

}  // namespace
}  // namespace voxline
