// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the peak resident memory of the program that starts with the three files at the
// largest it accepts and ends with F10, for each shape of file that costs the most; the figure
// is the largest of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "support/largest_files.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

void BM_PeakMemoryLargestFiles(benchmark::State& state) {
    for (auto _ : state) {
        long worstKb = 0;
        for (LargestShape shape : largestShapes()) {
            TempDir dir;
            writeLargestFiles(dir.path(), shape);
            std::string failure;
            const std::optional<long> peakKb = peakMemoryOfARun(dir.path(), failure);
            if (!peakKb) {
                state.SkipWithError(failure.c_str());
                return;
            }
            std::printf("peak memory with three files of 16 MiB, %s: %ld kB\n", shapeName(shape),
                        *peakKb);
            worstKb = std::max(worstKb, *peakKb);
        }
        state.counters["peak_kB"] = static_cast<double>(worstKb);
    }
}
BENCHMARK(BM_PeakMemoryLargestFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
