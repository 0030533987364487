// SPDX-License-Identifier: GPL-3.0-or-later
// Keys per second through the talk loop on the headless platform: a scripted session of
// 100,000 keys of words, macros, corrected words, numbers, BACKSPACE and ENTER.
#include <benchmark/benchmark.h>

#include "support/headless.hpp"

namespace {

// Appends whole words until at least keyCount keys are reached, so the script can run up to five
// keys over; counted returns the exact number, which the rate needs.
std::string sessionKeys(std::size_t keyCount, std::size_t& counted) {
    const char* words[] = {"hello", "t", "wines", "are", "12", "good.", "cats", "i", "ab<bs>c"};
    std::string keys;
    counted = 0;
    std::size_t w = 0;
    while (counted < keyCount) {
        std::string word = words[w++ % std::size(words)];
        keys += word;
        // "<bs>" is four characters but one key: "ab<bs>c" has size 7 and counts as 4.
        counted += word.find('<') == std::string::npos ? word.size() : word.size() - 3;
        // w has already moved on, so ENTER follows every eighth word; with nine words in the list,
        // it falls after a different one each time.
        keys += (w % 8 == 0) ? "<enter>" : "<space>";
        ++counted;
    }
    return keys;
}

void BM_TalkLoopKeys(benchmark::State& state) {
    std::size_t keys = 0;
    const std::string script = sessionKeys(100000, keys);
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<voxline::testing::Headless>();
        h->writeStandardFiles("1");
        h->type(script);
        state.ResumeTiming();
        h->run();
        benchmark::DoNotOptimize(h->link.sent.size());
        // Paused again so that tearing down the session stays out of the measured time.
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(keys) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TalkLoopKeys)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
