// SPDX-License-Identifier: GPL-3.0-or-later
// Word prediction: the keystroke savings rate, counted as presage's simulator counts it (the
// keys typed plus the keys that take a suggestion, against the letters typed with no
// prediction, the blank after each word included), and the time from a key to the suggestions
// drawn. The text is everyday conversation that no model here was trained on; the user's model
// starts empty and learns each line as it is spoken, as in the program. At most 5 suggestions,
// and only those that fit the bar, as the screen shows them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "predict/prediction.hpp"
#include "support/headless.hpp"
#include "talk_view/suggestion_bar.hpp"

namespace {

using namespace voxline;

const char* const conversation[] = {
    "good morning how did you sleep",
    "i would like a cup of tea please",
    "can you help me with my shoes",
    "what time is the doctor coming today",
    "i am feeling a bit tired this morning",
    "could you open the window please",
    "thank you very much",
    "i would like to go outside for a while",
    "is it going to rain this afternoon",
    "please call my daughter and tell her i am fine",
    "what are we having for lunch today",
    "i do not want any more thank you",
    "can you turn the television on please",
    "i would like to watch the news",
    "how are you today",
    "i am not feeling very well",
    "my back hurts a little",
    "could you get me a glass of water please",
    "what time is it",
    "i need to go to the bathroom",
    "can we go for a walk in the garden",
    "i would like to have a shower before dinner",
    "please do not forget my tablets",
    "when is my son coming to visit",
    "i love you too",
    "that was a lovely meal thank you",
    "could you put some music on please",
    "i am cold can i have a blanket",
    "what did the doctor say about my test",
    "please tell the nurse i am in pain",
    "i would like to read the paper",
    "can you help me to sit up please",
    "i want to go to bed now",
    "good night see you in the morning",
    "how was your day at work",
    "i think i will have the soup please",
    "could you ask them to wait a minute",
    "i am sorry i did not understand",
    "please say that again more slowly",
    "it is very kind of you to come",
};

// A sample Macro.Lst: abbreviations of the phrases this user says most.
const std::pair<const char*, const char*> sampleMacros[] = {
    {"ty", "thank you"},    {"pls", "please"},        {"iwl", "i would like"},
    {"hru", "how are you"}, {"wti", "what time is"},  {"cy", "can you"},
    {"cyp", "could you"},   {"gm", "good morning"},   {"gn", "good night"},
    {"ily", "i love you"},  {"tv", "the television"}, {"dr", "the doctor"},
};

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Savings {
    double typed = 0, baseline = 0;
    double rate() const { return 100.0 * (1.0 - typed / baseline); }
};

// Types the whole conversation as the user would: a letter at a time, taking the word with one
// key as soon as it is shown; with macros, an abbreviation and SPACE for each phrase it stands for.
Savings simulate(bool withMacros) {
    Prediction p;
    p.general = std::make_unique<GeneralModel>();
    p.general->waitUntilOpen();
    Savings s;
    for (const char* line : conversation) {
        const std::vector<std::string> ws = words(line);
        std::string past;
        for (std::size_t i = 0; i < ws.size();) {
            if (withMacros) {
                bool used = false;
                for (auto [key, phrase] : sampleMacros) {
                    const std::vector<std::string> pw = words(phrase);
                    if (i + pw.size() > ws.size() ||
                        !std::equal(pw.begin(), pw.end(), ws.begin() + static_cast<long>(i)))
                        continue;
                    std::size_t letters = 0;
                    for (const std::string& w : pw) letters += w.size() + 1;
                    s.baseline += static_cast<double>(letters);
                    s.typed += static_cast<double>(std::string(key).size() + 1);
                    past += std::string(phrase) + " ";
                    i += pw.size();
                    used = true;
                    break;
                }
                if (used) continue;
            }
            const std::string& w = ws[i];
            s.baseline += static_cast<double>(w.size() + 1);
            for (std::size_t k = 0; k <= w.size(); ++k) {
                const std::vector<std::string> shown =
                    suggestionsThatFit(suggestWords(p, past + w.substr(0, k)));
                if (std::find(shown.begin(), shown.end(), w) != shown.end()) {
                    s.typed += 1;  // the key of the suggestion types the word and its blank
                    break;
                }
                s.typed += 1;  // a letter, or the blank after the whole word
            }
            past += w + " ";
            ++i;
        }
        p.model.learn(line);
    }
    return s;
}

void BM_PredictionKeystrokeSavings(benchmark::State& state) {
    Savings alone, macros;
    for (auto _ : state) {
        alone = simulate(false);
        macros = simulate(true);
    }
    state.counters["savings_percent"] = alone.rate();
    state.counters["savings_with_macros_percent"] = macros.rate();
    state.counters["keys_without_prediction"] = alone.baseline;
}
BENCHMARK(BM_PredictionKeystrokeSavings)->Iterations(1)->Unit(benchmark::kMillisecond);

// The keystroke savings on everyday lines that neither the vocabulary, nor libpresage's data,
// nor the tuning of the ranking has seen (bench/data/everyday-lines.txt), typed twice from a
// fresh model: the second pass comes after learning the first. Counted two ways: with ENTER
// always a key (a taken last word still needs ENTER), and as libpresage's simulator counts
// (the blank or the line end after a taken word is free). Baseline: every letter, and one key
// for the blank or ENTER after each word.
struct TwoWays {
    double withEnter = 0, asSimulator = 0, baseline = 0;
    std::size_t rows = 0, oddRows = 0;  // suggestion rows shown, and those with an odd word
    double rate(double typed) const { return 100.0 * (1.0 - typed / baseline); }
};

std::vector<std::string> everydayLines(const char* file = "everyday-lines.txt") {
    std::vector<std::string> lines;
    std::ifstream in(std::string(VOXLINE_BENCH_DATA_DIR) + "/" + file);
    for (std::string l; std::getline(in, l) && lines.size() < 1000;)
        if (!l.empty()) lines.push_back(l);
    return lines;
}

// The words a reader of everyday English takes for everyday words: the 10,000 most said in the
// vocabulary, and the words of the lines themselves.
std::set<std::string> everydayWords(const std::vector<std::string>& lines) {
    std::set<std::string> out;
    Vocabulary v;
    v.load(vocabularyPath());
    for (const auto& [w, n] : v.completions("", 10000)) out.insert(w);
    for (const std::string& l : lines)
        for (const std::string& w : words(l)) out.insert(w);
    return out;
}

// Who types: with the five suggestion keys (one key takes any word shown), or with the left
// hand alone in left-hand mode, where the grave accent takes the first word and each press more
// the next one of the same bar. That bar stays after a word it took, so the next word's
// suggestions come after its first letter.
enum class Hand { FiveKeys, LeftOnly };

TwoWays typeLines(Prediction& p, const std::vector<std::string>& lines,
                  const std::set<std::string>& everyday, Hand hand = Hand::FiveKeys) {
    TwoWays t;
    for (const std::string& line : lines) {
        const std::vector<std::string> ws = words(line);
        std::string past;
        bool barStays = false;  // the left hand's key took the word before
        for (std::size_t i = 0; i < ws.size(); ++i) {
            const std::string& w = ws[i];
            const bool last = i + 1 == ws.size();
            t.baseline += static_cast<double>(w.size() + 1);
            double keys = 0;
            bool taken = false;
            for (std::size_t k = 0; k <= w.size() && !taken; ++k) {
                if (k == 0 && barStays) {
                    keys += 1;  // the first letter
                    continue;
                }
                const std::vector<std::string> shown =
                    suggestionsThatFit(suggestWords(p, past + w.substr(0, k)));
                if (!shown.empty()) {
                    ++t.rows;
                    if (std::any_of(shown.begin(), shown.end(),
                                    [&](const std::string& s) { return !everyday.count(s); }))
                        ++t.oddRows;
                }
                const auto at = std::find(shown.begin(), shown.end(), w);
                // The left hand presses its key once for each place; the word is taken when that
                // is fewer keys than typing the rest of it and its blank.
                const double presses =
                    hand == Hand::FiveKeys ? 1 : static_cast<double>(at - shown.begin()) + 1;
                taken = at != shown.end() &&
                        (hand == Hand::FiveKeys || presses < static_cast<double>(w.size() - k + 1));
                // The suggestion's key or keys, a letter, or the blank after the whole word.
                keys += taken ? presses : 1;
            }
            t.asSimulator += keys;
            t.withEnter += keys + (taken && last ? 1 : 0);
            barStays = taken && hand == Hand::LeftOnly;
            past += w + " ";
        }
        p.model.learn(line);
    }
    return t;
}

// General models side by side: libpresage's n-grams alone (the model before the vocabulary),
// the vocabulary alone, both without the everyday phrases (the model before them), and the
// program's: all three ("both", the name the figures have always had).
void BM_EverydayKeystrokeSavings(benchmark::State& state) {
    const std::vector<std::string> lines = everydayLines();
    const std::set<std::string> everyday = everydayWords(lines);
    struct Model {
        const char* name;
        std::filesystem::path database, vocabulary, phrases;
    };
    const std::filesystem::path none = "/nonexistent";
    const Model models[] = {{"ngrams", presageDatabase, none, none},
                            {"vocabulary", none, vocabularyPath(), none},
                            {"no_phrases", presageDatabase, vocabularyPath(), none},
                            {"both", presageDatabase, vocabularyPath(), phrasesPath()}};
    for (auto _ : state) {
        for (const Model& m : models) {
            Prediction p;
            p.general = std::make_unique<GeneralModel>(m.database, m.vocabulary, m.phrases);
            p.general->waitUntilOpen();
            const TwoWays first = typeLines(p, lines, everyday);
            const TwoWays second = typeLines(p, lines, everyday);
            const std::string n = m.name;
            state.counters[n + "_first_enter"] = first.rate(first.withEnter);
            state.counters[n + "_first_simulator"] = first.rate(first.asSimulator);
            state.counters[n + "_second_enter"] = second.rate(second.withEnter);
            state.counters[n + "_second_simulator"] = second.rate(second.asSimulator);
            state.counters[n + "_odd_rows_percent"] =
                100.0 * static_cast<double>(first.oddRows) / static_cast<double>(first.rows);
        }
        // The left hand alone, with both general models, beside the five keys.
        Prediction p;
        p.general = std::make_unique<GeneralModel>();
        p.general->waitUntilOpen();
        const TwoWays first = typeLines(p, lines, everyday, Hand::LeftOnly);
        const TwoWays second = typeLines(p, lines, everyday, Hand::LeftOnly);
        state.counters["left_hand_first_enter"] = first.rate(first.withEnter);
        state.counters["left_hand_first_simulator"] = first.rate(first.asSimulator);
        state.counters["left_hand_second_enter"] = second.rate(second.withEnter);
        state.counters["left_hand_second_simulator"] = second.rate(second.asSimulator);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_EverydayKeystrokeSavings)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same on the development lines (bench/data/everyday-dev-lines.txt), on which the ranking is
// tuned, so that the held-out lines above stay unseen by it.
void BM_DevelopmentKeystrokeSavings(benchmark::State& state) {
    const std::vector<std::string> lines = everydayLines("everyday-dev-lines.txt");
    const std::set<std::string> everyday = everydayWords(lines);
    for (auto _ : state) {
        Prediction p;
        p.general = std::make_unique<GeneralModel>();
        p.general->waitUntilOpen();
        const TwoWays first = typeLines(p, lines, everyday);
        const TwoWays second = typeLines(p, lines, everyday);
        state.counters["first_enter"] = first.rate(first.withEnter);
        state.counters["second_enter"] = second.rate(second.withEnter);
        state.counters["odd_rows_percent"] =
            100.0 * static_cast<double>(first.oddRows) / static_cast<double>(first.rows);
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_DevelopmentKeystrokeSavings)->Iterations(1)->Unit(benchmark::kMillisecond);

// One key's work: the suggestions made for the text and drawn on the bar.
void BM_KeyToSuggestions(benchmark::State& state) {
    testing::Headless h;
    Prediction& p = h.session.prediction;
    p.on = true;
    p.general = std::make_unique<GeneralModel>();
    p.general->waitUntilOpen();
    for (const char* line : conversation) p.model.learn(line);
    std::vector<std::string> pasts;
    for (const char* line : conversation)
        for (std::size_t n = 1; line[n - 1]; ++n) pasts.emplace_back(line, n);
    std::vector<double> us;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p.shown = suggestionsThatFit(suggestWords(p, pasts[i++ % pasts.size()]));
        drawSuggestions(h.session, p.shown);
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}
BENCHMARK(BM_KeyToSuggestions)->Iterations(1000);

}  // namespace
