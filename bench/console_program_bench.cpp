// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end figures of the console front-end with the real program on a free virtual
// console: how long an injected key code takes to show in the console's screen memory, and how
// much CPU the program uses while it waits.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "support/test_files.hpp"
#include "support/thread_wakeups.hpp"
#include "support/virtual_console.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Key codes of <linux/input-event-codes.h>.
constexpr int keyEsc = 1, keyBackspace = 14, keyA = 30;
constexpr int keysToTime = 300;
constexpr int idleSeconds = 10;

// The program at the talk screen on a free console, with its folder.
struct ProgramOnConsole {
    std::unique_ptr<VirtualConsole> vt;
    TempDir dir;
    std::unique_ptr<ConsoleProgram> program;
};

// Takes a free console and brings the program up to its talk screen there; false, with the
// benchmark skipped and its reason, when either fails.
bool startOnConsole(benchmark::State& state, ProgramOnConsole& c) {
    std::string why;
    c.vt = VirtualConsole::acquire(why);
    if (!c.vt) {
        state.SkipWithError(why.c_str());
        return false;
    }
    const VirtualConsole& vt = *c.vt;
    writeStandardFiles(c.dir.path());
    c.program = std::make_unique<ConsoleProgram>(
        vt, std::vector<std::string>{"/S"}, c.dir.path(),
        std::vector<std::pair<std::string, std::string>>{{"HOME", c.dir.path().string()}});
    if (vt.waitText("VOXLINE", 10000)) {
        for (int presses = 0; presses < 10; ++presses) {
            if (vt.waitText("Instant Talk Keys", 300)) return true;
            vt.inject(keyTap(keyEsc));
        }
    }
    state.SkipWithError("the program did not come up on the console");
    return false;
}

std::pair<int, int> cursorOf(const VirtualConsole& vt) {
    const ConsoleScreen s = vt.screen();
    return {s.cursorRow, s.cursorColumn};
}

// Each key is a letter, timed from its key codes injected to the moment the console's cursor
// has moved past its glyph (the screen read every 50 us, not at the tests' 5 ms), then a Backspace, waited out untimed, so that the line never fills.
void BM_ConsoleKeyToScreen(benchmark::State& state) {
    for (auto _ : state) {
        ProgramOnConsole c;
        if (!startOnConsole(state, c)) return;
        VirtualConsole* vt = c.vt.get();
        std::vector<double> micros;
        for (int i = 0; i < keysToTime; ++i) {
            const auto before = cursorOf(*vt);
            const auto start = Clock::now();
            vt->inject(keyTap(keyA));
            if (!vt->waitScreen(
                    [&](const ConsoleScreen& s) {
                        return std::make_pair(s.cursorRow, s.cursorColumn) != before;
                    },
                    2000, 50)) {
                state.SkipWithError("a letter did not show on the console");
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            vt->inject(keyTap(keyBackspace));
            vt->waitScreen(
                [&](const ConsoleScreen& s) {
                    return std::make_pair(s.cursorRow, s.cursorColumn) == before;
                },
                2000);
        }
        state.counters["median_us"] = bench::percentile(micros, 0.5);
        state.counters["p99_us"] = bench::percentile(micros, 0.99);
    }
}
BENCHMARK(BM_ConsoleKeyToScreen)->Iterations(1)->Unit(benchmark::kMillisecond);

// Clock ticks of user and system time of a process, from /proc/<pid>/stat.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) {
            stime = std::stol(f);
            break;
        }
    }
    return utime + stime;
}

// The program and its supervising parent at the talk screen with no key for 10 s, after 5 s
// of silence.
void BM_ConsoleIdleCpu(benchmark::State& state) {
    for (auto _ : state) {
        ProgramOnConsole c;
        if (!startOnConsole(state, c)) return;
        const ConsoleProgram* p = c.program.get();
        const auto child = p->programPid(5000);
        if (!child) {
            state.SkipWithError("the program did not come up on the console");
            return;
        }
        // A key first, as a user's run has had; then the start-up settles, and the sound
        // device opened for it is let go after its 3 s of silence, as in the terminal's rows.
        c.vt->inject(keyTap(keyA));
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long before = cpuTicks(*child) + cpuTicks(p->pid());
        const std::uint64_t wakesBefore = switchesOfProcess(*child) + switchesOfProcess(p->pid());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        state.counters["cpu_ticks"] =
            static_cast<double>(cpuTicks(*child) + cpuTicks(p->pid()) - before);
        // Wake-ups of every thread of the program and of its supervising parent.
        state.counters["wakeups_per_s"] =
            static_cast<double>(switchesOfProcess(*child) + switchesOfProcess(p->pid()) -
                                wakesBefore) /
            idleSeconds;
    }
}
BENCHMARK(BM_ConsoleIdleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxline::testing
