// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the peak resident memory of the program that starts with every file it reads at
// the largest it accepts (the three files in each costly shape, and word prediction's two: its
// setting on, padded to the bound, and the model either at its largest that is whole or at the
// bound and damaged), the general model opened, and ends with F10. The figure is the largest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include "platform/line_file.hpp"
#include "predict/word_model.hpp"
#include "support/largest_files.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

// The index-th word of the longest kind the model keeps: maxWordLength small letters.
std::string longWord(std::size_t index) {
    std::string w(maxWordLength, 'a');
    for (std::size_t i = 0; index > 0; ++i, index /= 26) w[i] = static_cast<char>('a' + index % 26);
    return w;
}

// A whole model at its bounds, every word and count of the longest: the largest one accepted.
std::string largestWholeModel() {
    std::string m = "VOXLINE words 1\r\n";
    const std::string count = "\t2147483647\r\n";
    for (std::size_t i = 0; i < maxModelWords; ++i) m += "w\t" + longWord(i) + count;
    for (std::size_t i = 0; i < maxModelPairs; ++i)
        m += "p\t" + longWord(i % maxModelWords) + "\t" + longWord(i / maxModelWords + 1) + count;
    for (std::size_t i = 0; i < maxForgottenWords; ++i)
        m += "x\t" + longWord(maxModelWords + i) + "\r\n";
    return m;
}

void BM_PeakMemoryLargestInputs(benchmark::State& state) {
    const std::string whole = largestWholeModel();
    const std::string setting = "1\r\n" + std::string(maxFileBytes - 3, '\n');
    for (auto _ : state) {
        long worstKb = 0;
        for (LargestShape shape : largestShapes()) {
            for (const bool damaged : {false, true}) {
                TempDir dir;
                writeLargestFiles(dir.path(), shape);
                put(dir.path() / "Predict.cfg", setting);
                put(dir.path() / "Predict.lm", damaged ? std::string(maxFileBytes, '\n') : whole);
                std::string failure;
                const std::optional<long> peakKb = peakMemoryOfARun(dir.path(), failure);
                if (!peakKb) {
                    state.SkipWithError(failure.c_str());
                    return;
                }
                std::printf("peak memory, every file at its largest, %s, model %s: %ld kB\n",
                            shapeName(shape), damaged ? "damaged" : "whole", *peakKb);
                worstKb = std::max(worstKb, *peakKb);
            }
        }
        state.counters["peak_kB"] = static_cast<double>(worstKb);
        state.counters["model_bytes"] = static_cast<double>(whole.size());
    }
}
BENCHMARK(BM_PeakMemoryLargestInputs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
