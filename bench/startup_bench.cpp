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

// The subjects start in turn, one of each after another, so that a load on the machine falls
// on all of them alike: the program with a serial synthesizer, the program with its built-in
// voice (SDL's dummy driver, no sound card), and nano opening the same 1000-macro file.
void BM_StartupToTalkScreen(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir;
        writeFullLists(dir.path());
        struct Subject {
            const char* name;
            PtyOptions options;
            const char* shown;  // the text that says the screen is up
            std::vector<double> millis;
            long rssKb = 0;
        };
        PtyOptions serial, voice, nano;
        serial.program = voice.program = VOXLINE_BINARY;
        serial.workDir = dir.path();
        serial.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()}};
        voice.workDir = dir.path();
        voice.env = {{"SDL_AUDIODRIVER", "dummy"}, {"VOXLINE_COM1", ""}};
        nano.program = "/usr/bin/nano";
        nano.args = {"--ignorercfiles", "Macro.Lst"};
        nano.workDir = dir.path();
        Subject subjects[] = {{"serial synthesizer", serial, "Instant Talk Keys", {}},
                              {"built-in voice", voice, "Instant Talk Keys", {}},
                              {"nano, the 1000-macro file", nano, "Converted from DOS format", {}}};
        for (int i = 0; i < starts; ++i) {
            for (Subject& subject : subjects) {
                const auto start = Clock::now();
                PtyProcess p(subject.options);
                if (!p.waitForText(subject.shown, 5000)) {
                    std::fprintf(stderr, "%s\n", p.screen().dump().c_str());
                    state.SkipWithError((std::string(subject.name) + " did not come up").c_str());
                    return;
                }
                subject.millis.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                p.readFor(50);
                // The program's own memory, read from /proc of its process.
                subject.rssKb = processMemoryKb(p.pid(), "VmRSS").value_or(0);
                if (subject.options.program == nano.program) {
                    p.write("\x18");  // Ctrl+X
                } else {
                    p.type("<f10>");
                }
                p.waitExit(5000);
            }
        }
        const double nanoMs = percentile(subjects[2].millis, 0.5);
        state.counters["median_ms"] = percentile(subjects[0].millis, 0.5);
        state.counters["p99_ms"] = percentile(subjects[0].millis, 0.99);
        state.counters["rss_kB"] = static_cast<double>(subjects[0].rssKb);
        state.counters["voice_median_ms"] = percentile(subjects[1].millis, 0.5);
        state.counters["voice_rss_kB"] = static_cast<double>(subjects[1].rssKb);
        state.counters["nano_median_ms"] = nanoMs;
        for (const Subject& subject : subjects) {
            const double median = percentile(subject.millis, 0.5);
            std::printf(
                "start-up to the first screen, %s: median %.1f ms, slowest of %d %.1f ms, "
                "%.2fx nano (goal <= 1.5x); resident memory there %ld kB\n",
                subject.name, median, starts, percentile(subject.millis, 1.0), median / nanoMs,
                subject.rssKb);
        }
    }
}
BENCHMARK(BM_StartupToTalkScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
