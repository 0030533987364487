// End to end: the time from starting the program to its talk screen on a pseudo-terminal, with
// full lists (1000 macros, 500 corrected words) and a synthesizer port that is a plain file, and
// the program's resident memory once it is there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "percentile.hpp"
#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;
using voxline::bench::percentile;
constexpr int starts = 20;

void writeFullLists(const std::filesystem::path& dir) {
    put(dir / "Voxline.cfg", crlfLines({"9", "1", "1", "L", "3", "0", "", "", "N", "1"}));
    std::vector<std::string> words, macros;
    for (int i = 0; i < 500; ++i) words.insert(words.end(), {"WORD" + std::to_string(i), "werd"});
    for (int i = 0; i < 1000; ++i) {
        macros.insert(macros.end(), {"M" + std::to_string(i),
                                     "a phrase of a few words, number " + std::to_string(i),
                                     "a phrase of a few words, number " + std::to_string(i)});
    }
    put(dir / "Word.dic", crlfLines(words));
    put(dir / "Macro.Lst", crlfLines(macros));
    put(dir / "speech.txt", "");
}

void BM_StartupToTalkScreen(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir;
        writeFullLists(dir.path());
        std::vector<double> millis;
        long rssKb = 0;
        for (int i = 0; i < starts; ++i) {
            PtyOptions o;
            o.program = VOXLINE_BINARY;
            o.workDir = dir.path();
            o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()}};
            const auto start = Clock::now();
            PtyProcess p(o);
            if (!p.waitForText("Instant Talk Keys", 5000)) {
                state.SkipWithError("the talk screen did not come up");
                return;
            }
            millis.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            p.readFor(50);
            rssKb = processMemoryKb(p.pid(), "VmRSS").value_or(0);
            p.type("<f10>");
            p.waitExit(5000);
        }
        state.counters["median_ms"] = percentile(millis, 0.5);
        state.counters["p99_ms"] = percentile(millis, 0.99);
        state.counters["rss_kB"] = static_cast<double>(rssKb);
        std::printf(
            "start-up to the talk screen with 1000 macros and 500 words: median %.1f ms, "
            "slowest of %d %.1f ms; resident memory there %ld kB\n",
            percentile(millis, 0.5), starts, percentile(millis, 1.0), rssKb);
    }
}
BENCHMARK(BM_StartupToTalkScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
