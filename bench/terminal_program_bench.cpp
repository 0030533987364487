// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end figures of the terminal front-end with the real program on a pseudo-terminal:
// how long a typed key takes to show, how much CPU the program uses while it waits, and what a
// flood of keys costs in memory and in the time to answer after it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "support/pty_process.hpp"
#include "support/pulse_server.hpp"
#include "support/thread_wakeups.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int keysToTime = 500;
constexpr int idleSeconds = 10;

bool onScreen(VtScreen& vt, std::string_view text) {
    for (int r = 1; r <= vt.rows(); ++r)
        if (vt.rowText(r).find(text) != std::string::npos) return true;
    return false;
}

// Starts "voxline /S" and presses Escape past the banner and the first-run notices until the
// talk screen is up. Nothing when it never comes.
std::unique_ptr<PtyProcess> startAtTalkScreen(const TempDir& dir, TerminalKind kind,
                                              bool demo = true, bool userServer = false) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    // The demonstration speaks nothing; without it the program speaks with its built-in voice
    // on SDL's dummy driver, which needs no sound card, or on the user's sound server.
    if (demo)
        o.args = {"/S"};
    else if (userServer)
        o.env = {{"VOXLINE_COM1", ""}};
    else
        o.env = {{"SDL_AUDIODRIVER", "dummy"}, {"VOXLINE_COM1", ""}};
    o.workDir = dir.path();
    o.terminal = kind;
    auto p = std::make_unique<PtyProcess>(o);
    VtScreen& vt = p->screen();
    if (!p->waitForText(demo ? "VOXLINE" : "Instant Talk Keys", 5000)) {
        std::fprintf(stderr, "%s\n", vt.dump().c_str());
        return nullptr;
    }
    for (int presses = 0; presses < 10; ++presses) {
        p->readFor(100);  // let the screen settle
        if (onScreen(vt, "Instant Talk Keys")) return p;
        const std::string before = vt.dump();
        p->type("<esc>");
        p->readUntil([&] { return vt.dump() != before; }, 2000);
    }
    std::fprintf(stderr, "%s\n", vt.dump().c_str());
    return nullptr;
}

using voxline::bench::percentile;

// What a key is timed on: the program on the talk screen, in a kitty or a legacy terminal;
// nano, the editor a typist would otherwise use; and cat on a raw terminal, which shows each
// byte as it comes and so is the floor of what a pseudo-terminal allows.
// The program runs with key clicks on (the default) on a sound server, and in a kitty terminal
// also with Silent feedback.
enum class Subject { VoxlineKitty, VoxlineLegacy, VoxlineKittySilent, Nano, Cat };

const char* subjectName(Subject s) {
    static const char* const names[] = {"voxline (kitty, clicks)", "voxline (legacy, clicks)",
                                        "voxline (kitty, Silent)", "nano", "cat"};
    return names[static_cast<int>(s)];
}

// Starts the subject and waits until it takes keys; nothing when it never does.
std::unique_ptr<PtyProcess> startSubject(const TempDir& dir, Subject s) {
    if (s == Subject::VoxlineKittySilent) {
        const std::vector<std::string> silent = {"9", "1", "1", "L", "3", "0", "", "", "N", "1"};
        put(dir.path() / "Voxline.cfg", crlfLines(silent));
    }
    if (s == Subject::VoxlineKitty || s == Subject::VoxlineLegacy ||
        s == Subject::VoxlineKittySilent)
        return startAtTalkScreen(
            dir, s == Subject::VoxlineLegacy ? TerminalKind::Legacy : TerminalKind::Kitty);
    PtyOptions o;
    o.workDir = dir.path();
    o.terminal = TerminalKind::Legacy;
    o.env = {{"TERM", "xterm-256color"}};
    if (s == Subject::Nano) {
        o.program = "/usr/bin/nano";
        o.args = {"--ignorercfiles", (dir.path() / "text.txt").string()};
        if (!std::filesystem::exists(o.program)) return nullptr;
    } else {
        o.program = "/bin/sh";
        o.args = {"-c", "stty raw -echo && echo ready && exec cat"};
    }
    auto p = std::make_unique<PtyProcess>(o);
    const std::string ready = s == Subject::Nano ? "nano" : "ready";
    if (!p->readUntil([&] { return p->output().find(ready) != std::string::npos; }, 5000))
        return nullptr;
    p->readFor(200);  // let the screen settle
    return p;
}

// How long the output must stay quiet for a screen update to count as whole.
constexpr int settleMs = 3;

// The four subjects take keys in turn, in a new random order each round and after a random
// pause, so that a load on the machine falls on all of them alike and no key is locked to a
// timer of the program. Each key is a letter, timed from its write to the last byte of the
// screen update it caused: the output is read until it has been quiet for settleMs, and the
// time is that of the last chunk read, not the end of the settle. A Backspace, waited out the
// same way but untimed, keeps the line from filling. The program's own share of a key is its
// median less cat's, the floor a pseudo-terminal leaves.
void BM_KeyToScreen(benchmark::State& state) {
    constexpr Subject all[] = {Subject::VoxlineKitty, Subject::VoxlineLegacy,
                               Subject::VoxlineKittySilent, Subject::Nano, Subject::Cat};
    static const char* const prefixes[] = {"kitty", "legacy", "kitty_silent", "nano", "cat"};
    for (auto _ : state) {
        // The user's sound server, where the clicks are heard.
        if (!PulseServer::installed()) {
            state.SkipWithError("pulseaudio is not installed");
            return;
        }
        PulseServer server;
        if (!server.failure().empty()) {
            state.SkipWithError(("pulseaudio: " + server.failure()).c_str());
            return;
        }
        struct Run {
            Subject subject;
            TempDir dir;
            std::unique_ptr<PtyProcess> p;
            std::vector<double> micros;
            std::size_t letterBytes = 0;
        };
        std::vector<std::unique_ptr<Run>> runs;
        for (Subject s : all) {
            auto run = std::make_unique<Run>();
            run->subject = s;
            run->p = startSubject(run->dir, s);
            if (!run->p) {
                state.SkipWithError(
                    (std::string(subjectName(s)) + " did not come up (is nano installed?)").c_str());
                return;
            }
            runs.push_back(std::move(run));
        }
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pauseUs(0, 3000);
        const std::string letters = "abdefgijknoprstvwxyz";
        std::vector<Run*> order;
        for (auto& run : runs) order.push_back(run.get());
        for (int i = 0; i < keysToTime; ++i) {
            const char letter = letters[static_cast<std::size_t>(i) % letters.size()];
            const char capital = static_cast<char>(letter - 'a' + 'A');
            std::shuffle(order.begin(), order.end(), random);
            for (Run* run : order) {
                PtyProcess& p = *run->p;
                VtScreen& vt = p.screen();
                std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
                vt.clearPrinted();
                const std::size_t before = p.output().size();
                const auto start = Clock::now();
                p.type(std::string(1, letter));
                // The first byte is waited for however long it takes; from it on, the update
                // counts as whole once the output has been quiet for settleMs.
                const bool quiet =
                    p.readUntil([&] { return p.output().size() != before; }, 2000) &&
                    p.readUntilQuiet(settleMs, 2000);
                const auto& printed = vt.printed();
                if (!quiet || p.output().size() == before ||
                    (printed.find(static_cast<char32_t>(letter)) == std::u32string::npos &&
                     printed.find(static_cast<char32_t>(capital)) == std::u32string::npos)) {
                    std::fprintf(stderr, "key %d: quiet %d, %zu bytes\n%s\n", i, quiet,
                                 p.output().size() - before, vt.dump().c_str());
                    state.SkipWithError(
                        (std::string("a letter typed in ") + subjectName(run->subject) +
                         " did not show, or its output did not end")
                            .c_str());
                    return;
                }
                run->micros.push_back(
                    std::chrono::duration<double, std::micro>(p.lastByteAt() - start).count());
                run->letterBytes += p.output().size() - before;
                if (run->subject == Subject::Cat) continue;  // cat has no line to keep short
                const std::size_t beforeBackspace = p.output().size();
                p.type("<bs>");
                p.readUntil([&] { return p.output().size() != beforeBackspace; }, 2000);
                p.readUntilQuiet(settleMs, 2000);
            }
        }
        double catMedian = 0;
        for (auto& run : runs)
            if (run->subject == Subject::Cat) catMedian = percentile(run->micros, 0.5);
        for (auto& run : runs) {
            const std::string prefix = prefixes[static_cast<int>(run->subject)];
            const double median = percentile(run->micros, 0.5), p99 = percentile(run->micros, 0.99);
            const double bytes =
                static_cast<double>(run->letterBytes) / static_cast<double>(run->micros.size());
            state.counters[prefix + "_median_us"] = median;
            state.counters[prefix + "_p99_us"] = p99;
            state.counters[prefix + "_max_us"] =
                *std::max_element(run->micros.begin(), run->micros.end());
            state.counters[prefix + "_own_us"] = median - catMedian;
            state.counters[prefix + "_bytes_per_letter"] = bytes;
            std::printf(
                "key to whole screen update (%s): median %.0f us (own share %.0f us above cat), "
                "99th percentile %.0f us, %.1f bytes per letter over %zu keys\n",
                subjectName(run->subject), median, median - catMedian, p99, bytes,
                run->micros.size());
        }
        state.counters["keys"] = keysToTime;
    }
}
BENCHMARK(BM_KeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Word prediction on, as a user turns it on, in a kitty terminal with clicks on a sound server;
// the same without prediction beside it, the keys interleaved. Two figures:
// - a letter typed after a pause, timed to the last byte of the whole update it causes (its
//   echo, then the suggestions drawn a millisecond later), with the bytes written per letter;
// - letters typed 1 to 2 ms after the echo of the one before, as a fast typist's, timed to
//   their own echo: the suggestions must never hold a key's echo back.
// And every key of whole lines (letters and SPACE), each after a pause: the bytes of its whole
// update, and the share of keys after which row 24 stayed as it was.
void BM_KeyToSuggestionsOnPty(benchmark::State& state) {
    constexpr int words = 60;
    for (auto _ : state) {
        if (!PulseServer::installed()) {
            state.SkipWithError("pulseaudio is not installed");
            return;
        }
        PulseServer server;
        if (!server.failure().empty()) {
            state.SkipWithError(("pulseaudio: " + server.failure()).c_str());
            return;
        }
        struct Run {
            const char* name;
            TempDir dir;
            std::unique_ptr<PtyProcess> p;
            std::vector<double> whole, echo;
            std::size_t bytes = 0, letters = 0;
            std::size_t lineBytes = 0, lineKeys = 0, barKept = 0, keptBytes = 0;
        };
        Run runs[2] = {{"prediction on", {}, nullptr, {}, {}}, {"prediction off", {}, nullptr, {}, {}}};
        for (Run& run : runs) {
            put(run.dir.path() / "Predict.cfg", std::string(&run == &runs[0] ? "1" : "0") + "\r\n");
            run.p = startAtTalkScreen(run.dir, TerminalKind::Kitty);
            if (!run.p) {
                state.SkipWithError("voxline did not reach the talk screen");
                return;
            }
        }
        const char* const text[] = {"would", "you", "like", "some", "tea", "thank", "please", "later"};
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> fastUs(1000, 2000);
        for (int w = 0; w < words; ++w) {
            const std::string word = text[static_cast<std::size_t>(w) % std::size(text)];
            for (Run& run : runs) {
                PtyProcess& p = *run.p;
                // The word's first letter after a pause: the whole update.
                std::size_t before = p.output().size();
                auto start = Clock::now();
                p.type(word.substr(0, 1));
                if (!p.readUntil([&] { return p.output().size() != before; }, 2000)) {
                    state.SkipWithError("a letter did not show");
                    return;
                }
                p.readUntilQuiet(5, 2000);
                run.whole.push_back(
                    std::chrono::duration<double, std::micro>(p.lastByteAt() - start).count());
                run.bytes += p.output().size() - before;
                ++run.letters;
                // The rest of the word at a fast typist's pace, each timed to its echo.
                for (std::size_t i = 1; i < word.size(); ++i) {
                    std::this_thread::sleep_for(std::chrono::microseconds(fastUs(random)));
                    before = p.output().size();
                    start = Clock::now();
                    p.type(word.substr(i, 1));
                    p.readUntil(
                        [&] { return p.output().find(word[i], before) != std::string::npos; }, 2000);
                    run.echo.push_back(
                        std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                }
                p.readUntilQuiet(5, 2000);
                const std::size_t beforeEsc = p.output().size();
                p.type("<esc>");  // the line cleared for the next word
                p.readUntil([&] { return p.output().size() != beforeEsc; }, 2000);
                p.readUntilQuiet(5, 2000);
            }
        }
        const char* const lines[] = {"would you like some tea", "thank you please come later",
                                     "i think we should go home now", "can you help me please"};
        for (Run& run : runs) {
            PtyProcess& p = *run.p;
            const auto settle = [&p](const std::string& keys) {
                const std::size_t before = p.output().size();
                p.type(keys);
                p.readUntil([&] { return p.output().size() != before; }, 2000);
                p.readUntilQuiet(5, 2000);
                return p.output().size() - before;
            };
            for (const std::string line : lines) {
                for (const char key : line) {
                    const std::string bar = p.screen().rowText(24);
                    const std::size_t bytes = settle(key == ' ' ? "<space>" : std::string(1, key));
                    run.lineBytes += bytes;
                    ++run.lineKeys;
                    if (p.screen().rowText(24) == bar) {
                        ++run.barKept;
                        run.keptBytes += bytes;
                    }
                }
                settle("<esc>");
            }
        }
        for (Run& run : runs) {
            const std::string c = &run == &runs[0] ? "on_" : "off_";
            state.counters[c + "line_bytes_per_key"] =
                static_cast<double>(run.lineBytes) / static_cast<double>(run.lineKeys);
            state.counters[c + "line_bar_kept_percent"] =
                100.0 * static_cast<double>(run.barKept) / static_cast<double>(run.lineKeys);
            const std::size_t changed = run.lineKeys - run.barKept;
            state.counters[c + "line_bytes_per_key_bar_changed"] =
                changed == 0 ? 0.0
                             : static_cast<double>(run.lineBytes - run.keptBytes) /
                                   static_cast<double>(changed);
            state.counters[c + "line_bytes_per_key_bar_kept"] =
                run.barKept == 0 ? 0.0
                                 : static_cast<double>(run.keptBytes) /
                                       static_cast<double>(run.barKept);
            std::printf("%s: every key of whole lines after a pause, %.1f bytes a key over %zu "
                        "keys; row 24 as it was after %.0f %% of them (%.1f bytes a key then, "
                        "%.1f when it changed)\n",
                        run.name, state.counters[c + "line_bytes_per_key"].value, run.lineKeys,
                        state.counters[c + "line_bar_kept_percent"].value,
                        state.counters[c + "line_bytes_per_key_bar_kept"].value,
                        state.counters[c + "line_bytes_per_key_bar_changed"].value);
            state.counters[c + "whole_median_us"] = percentile(run.whole, 0.5);
            state.counters[c + "whole_p99_us"] = percentile(run.whole, 0.99);
            state.counters[c + "bytes_per_letter"] =
                static_cast<double>(run.bytes) / static_cast<double>(run.letters);
            state.counters[c + "echo_median_us"] = percentile(run.echo, 0.5);
            state.counters[c + "echo_p99_us"] = percentile(run.echo, 0.99);
            std::printf(
                "%s: a letter after a pause to the last byte of its whole update median %.0f us, "
                "p99 %.0f us, %.1f bytes; letters 1-2 ms after the last echo to their echo median "
                "%.0f us, p99 %.0f us\n",
                run.name, percentile(run.whole, 0.5), percentile(run.whole, 0.99),
                static_cast<double>(run.bytes) / static_cast<double>(run.letters),
                percentile(run.echo, 0.5), percentile(run.echo, 0.99));
        }
    }
}
BENCHMARK(BM_KeyToSuggestionsOnPty)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one thread of a process has used: utime + stime in clock ticks, and its voluntary and
// involuntary context switches, each of which is a wake-up.
struct ThreadUse {
    std::string name;
    long ticks = 0;
    long switches = 0;
};

std::string readAll(const std::filesystem::path& path) {
    std::ifstream f(path);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Every thread of the process by its id, from /proc/<pid>/task/*/stat and status.
std::map<std::string, ThreadUse> threadUse(pid_t pid) {
    std::map<std::string, ThreadUse> use;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string stat = readAll(task.path() / "stat");
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::vector<std::string> fields;
        for (std::string t; rest >> t;) fields.push_back(t);
        if (fields.size() < 13) continue;
        ThreadUse u;
        u.name = stat.substr(open + 1, close - open - 1);
        u.ticks = std::stol(fields[11]) + std::stol(fields[12]);  // fields 14 and 15 of the line
        std::istringstream status(readAll(task.path() / "status"));
        for (std::string line; std::getline(status, line);) {
            for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
                if (line.rfind(key, 0) == 0) u.switches += std::stol(line.substr(std::strlen(key)));
        }
        use[task.path().filename().string()] = u;
    }
    return use;
}

// The program at the talk screen, left alone: first a few seconds of silence for anything it
// does after start-up to end (the sound device's close included), then idleSeconds measured.
// Arg 0 and 1 are the demonstration in a kitty and a legacy terminal; arg 2 is the built-in
// voice on SDL's dummy driver, in a legacy terminal, and arg 3 the same on a real PulseAudio
// server of the benchmark's own, bare, and arg 4 on one with Debian's default configuration
// (module-suspend-on-idle among its modules). On the sound server the program speaks a line
// first and the silence is long enough for our stream to be let go (3 s after the last sound)
// and for the server to suspend its sink (5 s after that). Every thread is counted, the ones
// that come or go in the measured time included.
void BM_IdleCpu(benchmark::State& state) {
    const TerminalKind kind = state.range(0) == 0 ? TerminalKind::Kitty : TerminalKind::Legacy;
    const bool pulse = state.range(0) >= 3;
    const bool voice = state.range(0) >= 2;
    const int silenceSeconds = pulse ? 12 : 5;
    for (auto _ : state) {
        std::optional<PulseServer> server;
        if (pulse) {
            if (!PulseServer::installed()) {
                state.SkipWithError("pulseaudio is not installed");
                return;
            }
            server.emplace(state.range(0) == 4 ? PulseConfiguration::DebianDefault
                                               : PulseConfiguration::Bare);
            if (!server->failure().empty()) {
                state.SkipWithError(("pulseaudio: " + server->failure()).c_str());
                return;
            }
        }
        TempDir dir;
        if (voice) writeStandardFiles(dir.path());  // the voice's start has no banner to wait for
        auto p = startAtTalkScreen(dir, kind, !voice, pulse);
        if (!p) {
            state.SkipWithError("voxline did not reach the talk screen");
            return;
        }
        // A key first, as a user's run has had: with clicks on it sounds. On the sound server
        // a line is spoken too.
        p->type(pulse ? "yes please<enter>" : "a");
        p->readFor(silenceSeconds * 1000);
        const auto before = threadUse(p->pid());
        const std::uint64_t serverBefore = server ? switchesOfProcess(server->pid()) : 0;
        p->readFor(idleSeconds * 1000);
        const auto after = threadUse(p->pid());
        // The sound server's wake-ups beside ours: bare, without module-suspend-on-idle, it
        // shows a stream of ours kept open at rest, which the module would hide.
        if (server)
            state.counters["server_wakeups_per_s"] =
                static_cast<double>(switchesOfProcess(server->pid()) - serverBefore) / idleSeconds;
        if (before.empty() || after.empty()) {
            state.SkipWithError("cannot read /proc/<pid>/task");
            return;
        }
        std::map<std::string, ThreadUse> spent = after;
        for (const auto& [tid, u] : before) {
            ThreadUse& s = spent[tid];
            if (s.name.empty()) s.name = u.name + " (ended)";
            s.ticks -= u.ticks;
            s.switches -= u.switches;
        }
        long ticks = 0, switches = 0, busiest = 0;
        std::string busiestName = "-", names;
        for (const auto& [tid, u] : spent) {
            names += (names.empty() ? "" : ", ") + u.name;
            ticks += std::max(u.ticks, 0L);
            switches += std::max(u.switches, 0L);
            if (u.switches > busiest) {
                busiest = u.switches;
                busiestName = u.name;
            }
        }
        const double ms =
            static_cast<double>(ticks) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["cpu_ms"] = ms;
        state.counters["cpu_ticks"] = static_cast<double>(ticks);
        state.counters["wakeups_per_s"] = static_cast<double>(switches) / idleSeconds;
        state.counters["busiest_thread_wakeups_per_s"] = static_cast<double>(busiest) / idleSeconds;
        state.counters["threads"] = static_cast<double>(after.size());
        // What the threads had switched before the measured time: that the count works.
        long switchesBefore = 0;
        for (const auto& [tid, u] : before) switchesBefore += u.switches;
        state.counters["switches_before"] = static_cast<double>(switchesBefore);
        state.counters["idle_s"] = idleSeconds;
        std::printf(
            "idle at the talk screen (%s%s), after %d s of silence: %ld ticks and %.1f wake-ups a "
            "second over %d s in %zu threads (%s); the busiest: %s, %.1f a second\n",
            kind == TerminalKind::Kitty ? "kitty" : "legacy",
            state.range(0) == 4 ? ", built-in voice on PulseAudio, Debian's configuration"
            : pulse             ? ", built-in voice on PulseAudio, bare"
            : voice             ? ", built-in voice"
                                : "",
            silenceSeconds, ticks, static_cast<double>(switches) / idleSeconds, idleSeconds,
            after.size(), names.c_str(), busiestName.c_str(), static_cast<double>(busiest) / idleSeconds);
        if (server)
            std::printf("  the sound server beside it: %.1f wake-ups a second\n",
                        state.counters["server_wakeups_per_s"].value);
    }
}
BENCHMARK(BM_IdleCpu)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Ten megabytes of keys written as fast as the pseudo-terminal takes them, then F10 typed every
// 10 ms until the program ends: the program's peak memory, how long the flood took to go in,
// and how long after its last byte the program answered.
void BM_KeyFlood(benchmark::State& state) {
    const TerminalKind kind = state.range(0) == 0 ? TerminalKind::Kitty : TerminalKind::Legacy;
    constexpr std::size_t floodBytes = 10 * 1024 * 1024;
    for (auto _ : state) {
        TempDir dir;
        writeStandardFiles(dir.path());
        auto p = startAtTalkScreen(dir, kind);
        if (!p) {
            state.SkipWithError("voxline /S did not reach the talk screen");
            return;
        }
        const std::string flood = keyFlood(kind, floodBytes);
        const auto start = Clock::now();
        if (!p->writeWhileReading(flood, 10000)) {
            state.SkipWithError("the program stopped reading");
            return;
        }
        const auto floodEnd = Clock::now();
        const auto rssKb = processMemoryKb(p->pid(), "VmRSS");
        const auto peakKb = processMemoryKb(p->pid(), "VmHWM");
        std::optional<int> status;
        for (int tries = 0; tries < 2000 && !status; ++tries) {
            p->type("<f10>");
            status = p->waitExit(10);
        }
        const auto answered = Clock::now();
        if (!status || !peakKb || !rssKb) {
            state.SkipWithError("the program did not end after the flood");
            return;
        }
        const double floodMs = std::chrono::duration<double, std::milli>(floodEnd - start).count();
        const double answerMs =
            std::chrono::duration<double, std::milli>(answered - floodEnd).count();
        state.counters["peak_kB"] = static_cast<double>(*peakKb);
        state.counters["rss_kB"] = static_cast<double>(*rssKb);
        state.counters["flood_ms"] = floodMs;
        state.counters["answer_ms"] = answerMs;
        std::printf(
            "10 MB of keys (%s): peak memory %ld kB, %ld kB after the flood, flood taken in %.0f "
            "ms, answered %.0f ms after its end\n",
            kind == TerminalKind::Kitty ? "kitty" : "legacy", *peakKb, *rssKb, floodMs, answerMs);
    }
}
BENCHMARK(BM_KeyFlood)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
