// SPDX-License-Identifier: GPL-3.0-or-later
// The macro menu with 1000 macros loaded, on the headless platform: the time from a key to the
// screen it leads to, for the key that opens the menu (Alt after a letter) and for the "y" that
// stores a changed macro (the list sorted again, the talk screen back). Each round changes a
// different macro, so the list keeps its 1000 entries.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/text_case.hpp"
#include "percentile.hpp"
#include "support/headless.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using voxline::bench::percentile;

// The three letters after K of macro i: KAAA, KAAB, ...
std::string suffix(std::size_t i) {
    return {char('a' + i / 676), char('a' + i / 26 % 26), char('a' + i % 26)};
}

void BM_MacroMenuWith1000Macros(benchmark::State& state) {
    constexpr std::size_t macros = 1000, rounds = 300;
    std::vector<double> openUs, storeUs;
    for (auto _ : state) {
        state.PauseTiming();
        auto h = std::make_unique<voxline::testing::Headless>();
        h->writeStandardFiles("1");
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < macros; ++i) {
            const std::string key = "K" + voxline::toUpper(suffix(i));
            lines.insert(lines.end(), {key, "phrase of " + key, "phrase of " + key});
        }
        h->writeFile("Macro.Lst", voxline::testing::crlfLines(lines));
        Clock::time_point start;
        auto mark = [&] { start = Clock::now(); };
        auto took = [&](std::vector<double>& into) {
            return [&into, &start] {
                into.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            };
        };
        for (std::size_t r = 0; r < rounds; ++r) {
            h->type("k").probe(mark).type("<lalt>").probe(took(openUs));
            h->type(suffix(r * 7 % macros) + "<enter>c" + "said again<enter>");
            h->probe(mark).type("y").probe(took(storeUs));
            h->type("<space><esc>");  // the word ends with the recall list, ESC clears the line
        }
        state.ResumeTiming();
        h->run();
        benchmark::DoNotOptimize(h->session.macros.size());
        std::size_t changed = 0;
        for (const auto& m : h->session.macros) changed += m.phrase == "said again";
        if (h->session.macros.size() != macros || changed != rounds)
            state.SkipWithError("the rounds did not each change one macro");
        state.PauseTiming();
        h.reset();
        state.ResumeTiming();
    }
    state.counters["open_median_us"] = percentile(openUs, 0.5);
    state.counters["open_p99_us"] = percentile(openUs, 0.99);
    state.counters["store_median_us"] = percentile(storeUs, 0.5);
    state.counters["store_p99_us"] = percentile(storeUs, 0.99);
}
BENCHMARK(BM_MacroMenuWith1000Macros)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
