// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the time from ENTER written into the program's terminal to the last byte of the
// utterance read at the synthesizer's end of a socat pseudo-terminal pair, for a line of 60
// characters. On a real line at 9600 baud the 61 bytes alone take 64 ms; a pseudo-terminal
// carries them without that floor, so this measures the program's own share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <vector>

#include "percentile.hpp"
#include "support/headless.hpp"
#include "support/pty_pair.hpp"
#include "support/pty_process.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int lines = 300;

using voxline::bench::percentile;

void BM_EnterToLastByte(benchmark::State& state) {
    if (!PtyPair::socatAvailable()) {
        state.SkipWithError("socat is not installed");
        return;
    }
    for (auto _ : state) {
        PtyPair com1;
        TempDir dir;
        put(dir.path() / "Voxline.cfg",
            crlfLines({"9", "1", "1", "L", "3", "0", "", "", "N", "1"}));
        put(dir.path() / "Word.dic", crlfLines({"WINE", "wyne"}));
        put(dir.path() / "Macro.Lst", crlfLines({"T", "the", "the"}));
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.workDir = dir.path();
        o.env = {{"VOXLINE_COM1", com1.devicePath()}};
        PtyProcess p(o);
        if (!p.waitForText("Instant Talk Keys", 5000)) {
            state.SkipWithError("the talk screen did not come up");
            return;
        }
        const std::string words = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi";
        const std::string expected = words + " \r";  // 60 characters of line, then the CR
        std::vector<double> micros;
        for (int i = 0; i < lines; ++i) {
            p.type("<esc>" + words);
            p.readFor(20);  // the typed keys are shown before ENTER is timed
            const auto start = Clock::now();
            p.type("<enter>");
            const std::string got = com1.readFar(expected.size(), std::chrono::milliseconds(2000));
            const auto end = Clock::now();
            if (got != expected) {
                state.SkipWithError("the synthesizer did not receive the line");
                return;
            }
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        p.type("<f10>");
        p.waitExit(5000);
        const double median = percentile(micros, 0.5), p99 = percentile(micros, 0.99);
        state.counters["median_us"] = median;
        state.counters["p99_us"] = p99;
        std::printf(
            "ENTER to last byte at the synthesizer: median %.0f us, 99th percentile %.0f us "
            "over %d lines of 60 characters (9600 baud floor: 64 ms)\n",
            median, p99, lines);
    }
}
BENCHMARK(BM_EnterToLastByte)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
