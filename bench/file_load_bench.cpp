// SPDX-License-Identifier: GPL-3.0-or-later
// Loading time of the three files at 10 MB each: a settings file of blank lines with a group at
// the end (the worst case for the group reader), and word and macro lists of short records.
#include <benchmark/benchmark.h>

#include "core/settings.hpp"
#include "core/vocabulary_files.hpp"
#include "support/test_files.hpp"

namespace {

constexpr std::size_t tenMegabytes = 10u << 20;

std::string recordsOf(std::size_t linesPerRecord) {
    std::string bytes;
    for (std::size_t n = 0; bytes.size() < tenMegabytes; ++n) {
        for (std::size_t l = 0; l < linesPerRecord; ++l)
            bytes += "W" + std::to_string(n) + "-" + std::to_string(l) + "\r\n";
    }
    return bytes;
}

template <class Load>
void benchLoad(benchmark::State& state, const std::string& bytes, Load load) {
    voxline::testing::TempDir dir;
    const std::filesystem::path file = dir.path() / "f";
    voxline::testing::put(file, bytes);
    for (auto _ : state) benchmark::DoNotOptimize(load(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size() * state.iterations()));
}

void BM_LoadSettings10MB(benchmark::State& state) {
    std::string bytes(tenMegabytes, '\n');
    bytes += "9\r\n2\r\n1\r\nL\r\n3\r\n1\r\nmemo\r\nmemo\r\nO\r\n1\r\n";
    benchLoad(state, bytes, [](const std::filesystem::path& p) {
        voxline::SettingsReport r;
        return voxline::readSettings(p, r).colourScheme;
    });
}
BENCHMARK(BM_LoadSettings10MB)->Unit(benchmark::kMillisecond);

void BM_LoadWordList10MB(benchmark::State& state) {
    benchLoad(state, recordsOf(2), [](const std::filesystem::path& p) {
        voxline::LoadReport r;
        return voxline::loadWordFile(p, r).size();
    });
}
BENCHMARK(BM_LoadWordList10MB)->Unit(benchmark::kMillisecond);

void BM_LoadMacroList10MB(benchmark::State& state) {
    benchLoad(state, recordsOf(3), [](const std::filesystem::path& p) {
        voxline::LoadReport r;
        return voxline::loadMacroFile(p, r).size();
    });
}
BENCHMARK(BM_LoadMacroList10MB)->Unit(benchmark::kMillisecond);

}  // namespace
