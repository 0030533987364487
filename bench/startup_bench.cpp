// SPDX-License-Identifier: GPL-3.0-or-later
// End to end: the time from starting the program to its talk screen on a pseudo-terminal, with
// full lists (1000 macros, 500 corrected words) and a synthesizer port that is a plain file, and
// the program's resident memory once it is there.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "percentile.hpp"
#include "support/pty_process.hpp"
#include "support/pulse_server.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;
using voxline::bench::percentile;
constexpr int starts = 20;

// feedback is the settings file's second item: "2" Beep (key clicks, the default), "1" Silent.
void writeFullLists(const std::filesystem::path& dir, const char* feedback) {
    put(dir / "Voxline.cfg", crlfLines({"9", feedback, "1", "L", "3", "0", "", "", "N", "1"}));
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

// A user's model at its bounds, 20,000 words and 60,000 pairs, of words of everyday length.
void writeFullModel(const std::filesystem::path& dir) {
    const auto word = [](std::size_t i) {
        std::string w = "wo";
        for (; i > 0 || w.size() < 6; i /= 26) w += static_cast<char>('a' + i % 26);
        return w;
    };
    std::string m = "VOXLINE words 1\r\n";
    for (std::size_t i = 0; i < 20000; ++i)
        m += "w\t" + word(i) + "\t" + std::to_string(1 + i % 50) + "\r\n";
    for (std::size_t i = 0; i < 60000; ++i)
        m += "p\t" + word(i % 20000) + "\t" + word((i * 7919) % 20000) + "\t2\r\n";
    put(dir / "Predict.lm", m);
}

// The subjects start in turn, one of each after another, so that a load on the machine falls
// on all of them alike. The program runs as a user meets it, with key clicks on (the default)
// and a sound device (a PulseAudio server of the bench's own), and also with Silent feedback;
// with a serial synthesizer and with its built-in voice; with a full user model (prediction on);
// nano opens the same 1000-macro file.
void BM_StartupToTalkScreen(benchmark::State& state) {
    for (auto _ : state) {
        if (!PulseServer::installed()) {
            state.SkipWithError("pulseaudio is not installed");
            return;
        }
        PulseServer server;
        if (!server.failure().empty()) {
            state.SkipWithError(server.failure().c_str());
            return;
        }
        TempDir beep, silent, beepModel, silentModel;
        writeFullLists(beep.path(), "2");
        writeFullLists(silent.path(), "1");
        writeFullLists(beepModel.path(), "2");
        writeFullLists(silentModel.path(), "1");
        writeFullModel(beepModel.path());
        writeFullModel(silentModel.path());
        struct Subject {
            const char* name;
            const char* counter;
            PtyOptions options;
            const char* shown;  // the text that says the screen is up
            std::vector<double> millis;
            long rssKb = 0;
        };
        const auto serialIn = [](const TempDir& dir) {
            PtyOptions o;
            o.program = VOXLINE_BINARY;
            o.workDir = dir.path();
            o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()}};
            return o;
        };
        const auto voiceIn = [](const TempDir& dir) {
            PtyOptions o;
            o.program = VOXLINE_BINARY;
            o.workDir = dir.path();
            o.env = {{"VOXLINE_COM1", ""}};
            return o;
        };
        const auto predicting = [](PtyOptions o) {
            o.env.push_back({"VOXLINE_PREDICT", "1"});
            return o;
        };
        PtyOptions nano;
        nano.program = "/usr/bin/nano";
        nano.args = {"--ignorercfiles", "Macro.Lst"};
        nano.workDir = beep.path();
        Subject subjects[] = {
            {"serial synthesizer, clicks (Beep), PulseAudio",
             "",
             serialIn(beep),
             "Instant Talk Keys",
             {}},
            {"serial synthesizer, Silent", "silent_", serialIn(silent), "Instant Talk Keys", {}},
            {"built-in voice, clicks (Beep), PulseAudio",
             "voice_",
             voiceIn(beep),
             "Instant Talk Keys",
             {}},
            {"built-in voice, Silent", "voice_silent_", voiceIn(silent), "Instant Talk Keys", {}},
            {"full user model, serial synthesizer, clicks (Beep)",
             "model_",
             predicting(serialIn(beepModel)),
             "Instant Talk Keys",
             {}},
            {"full user model, serial synthesizer, Silent",
             "model_silent_",
             predicting(serialIn(silentModel)),
             "Instant Talk Keys",
             {}},
            {"nano, the 1000-macro file", "nano_", nano, "Converted from DOS format", {}}};
        const Subject& nanoSubject = subjects[std::size(subjects) - 1];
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
                // The first key: with clicks on, it sounds, and the sound system is in memory.
                if (subject.options.program != nano.program) p.type("a");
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
        const double nanoMs = percentile(nanoSubject.millis, 0.5);
        for (const Subject& subject : subjects) {
            const std::string c = subject.counter;
            const double median = percentile(subject.millis, 0.5);
            state.counters[c + "median_ms"] = median;
            state.counters[c + "p99_ms"] = percentile(subject.millis, 0.99);
            state.counters[c + "rss_kB"] = static_cast<double>(subject.rssKb);
            std::printf(
                "start-up to the first screen, %s: median %.1f ms, slowest of %d %.1f ms, "
                "%.2fx nano (goal <= 1.5x); resident memory after a key %ld kB\n",
                subject.name, median, starts, percentile(subject.millis, 1.0), median / nanoMs,
                subject.rssKb);
        }
    }
}
BENCHMARK(BM_StartupToTalkScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
