// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one key for the heavy cases of typing with macros, numbers and the memo, on the
// headless platform: a phrase of 1,000 characters, 1,000 macros that begin with the same letter
// in the recall list, numbers of 200 digits, and a memo that fills five rows. Each counter is
// the time of one key (one press of the recall key for the list).
#include <benchmark/benchmark.h>

#include "support/headless.hpp"

namespace {

using voxline::testing::crlfLines;
using voxline::testing::Headless;

void runScript(benchmark::State& state, const std::vector<std::string>& macroLines,
               const std::string& settings, const std::string& script, std::size_t keys) {
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<Headless>();
        h->writeStandardFiles("1");
        if (!macroLines.empty()) h->writeFile("Macro.Lst", crlfLines(macroLines));
        if (!settings.empty()) h->writeFile("Voxline.cfg", settings);
        h->type(script);
        state.ResumeTiming();
        h->run();
        benchmark::DoNotOptimize(h->session.talk.talkLine.size());
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["seconds_per_key"] =
        benchmark::Counter(static_cast<double>(keys) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LongPhraseExpansion(benchmark::State& state) {
    std::string phrase;
    for (int i = 0; i < 1000; ++i) phrase += static_cast<char>('a' + i % 26);
    std::string script;
    for (int i = 0; i < 200; ++i) script += (i % 10 == 9) ? "lp<enter>" : "lp<space>";
    runScript(state, {"LP", phrase, "long phrase"}, "", script, 200 * 3);
}
BENCHMARK(BM_LongPhraseExpansion)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecallListOfAThousandMacros(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i) {
        lines.push_back("B" + std::to_string(i));
        lines.push_back(std::string(i % 10 == 0 ? 1000 : 40, 'x'));
        lines.push_back("b");
    }
    std::string script;
    for (int i = 0; i < 200; ++i) script += "b<lshift><lshift><bs>";
    // Counted: the presses of the recall key, which draw and remove the list.
    runScript(state, lines, "", script, 400);
}
BENCHMARK(BM_RecallListOfAThousandMacros)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TwoHundredDigitNumbers(benchmark::State& state) {
    std::string script;
    for (int i = 0; i < 20; ++i) script += std::string(200, '7') + "<enter>";
    runScript(state, {}, "", script, 20 * 201);
}
BENCHMARK(BM_TwoHundredDigitNumbers)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MemoOfFiveRows(benchmark::State& state) {
    std::string memo;
    for (int i = 0; i < 399; ++i) memo += i % 10 == 9 ? ' ' : 'm';
    memo += ' ';
    const std::string settings = crlfLines({"9", "2", "1", "L", "3", "1", memo, memo, "O", "1"});
    std::string script;
    for (int i = 0; i < 200; ++i) script += "<home>x<space><bs><bs><bs><home>";
    runScript(state, {}, settings, script, 200 * 6);
}
BENCHMARK(BM_MemoOfFiveRows)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
