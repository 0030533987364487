// End-to-end figures of the terminal front-end with the real program on a pseudo-terminal:
// how long a typed key takes to show, how much CPU the program uses while it waits, and what a
// flood of keys costs in memory and in the time to answer after it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "percentile.hpp"
#include "support/pty_process.hpp"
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
std::unique_ptr<PtyProcess> startAtTalkScreen(const TempDir& dir, TerminalKind kind) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = {"/S"};
    o.workDir = dir.path();
    o.terminal = kind;
    auto p = std::make_unique<PtyProcess>(o);
    VtScreen& vt = p->screen();
    if (!p->waitForText("VOXLINE", 5000)) return nullptr;
    for (int presses = 0; presses < 10; ++presses) {
        p->readFor(100);  // let the screen settle
        if (onScreen(vt, "Instant Talk Keys")) return p;
        const std::string before = vt.dump();
        p->type("<esc>");
        p->readUntil([&] { return vt.dump() != before; }, 2000);
    }
    return nullptr;
}

using voxline::bench::percentile;

// What a key is timed on: the program on the talk screen, in a kitty or a legacy terminal;
// nano, the editor a typist would otherwise use; and cat on a raw terminal, which shows each
// byte as it comes and so is the floor of what a pseudo-terminal allows.
enum class Subject { VoxlineKitty, VoxlineLegacy, Nano, Cat };

const char* subjectName(Subject s) {
    static const char* const names[] = {"voxline (kitty)", "voxline (legacy)", "nano", "cat"};
    return names[static_cast<int>(s)];
}

// Starts the subject and waits until it takes keys; nothing when it never does.
std::unique_ptr<PtyProcess> startSubject(const TempDir& dir, Subject s) {
    if (s == Subject::VoxlineKitty || s == Subject::VoxlineLegacy)
        return startAtTalkScreen(
            dir, s == Subject::VoxlineKitty ? TerminalKind::Kitty : TerminalKind::Legacy);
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

// Each key is a letter, timed from the write to the moment its glyph comes back, then a
// Backspace, waited out untimed, so that the line never fills. The bytes counted per letter
// are those written from its key until its glyph showed and the output was quiet for 1 ms.
void BM_KeyToScreen(benchmark::State& state) {
    const Subject subject = static_cast<Subject>(state.range(0));
    for (auto _ : state) {
        TempDir dir;
        auto p = startSubject(dir, subject);
        if (!p) {
            state.SkipWithError("the program did not come up (is nano installed?)");
            return;
        }
        VtScreen& vt = p->screen();
        const std::string letters = "abdefgijknoprstvwxyz";
        std::vector<double> micros;
        std::size_t letterBytes = 0;
        for (int i = 0; i < keysToTime; ++i) {
            const char letter = letters[static_cast<std::size_t>(i) % letters.size()];
            const char capital = static_cast<char>(letter - 'a' + 'A');
            const int row = vt.cursorRow(), column = vt.cursorColumn();
            vt.clearPrinted();
            const std::size_t before = p->output().size();
            const auto start = Clock::now();
            p->type(std::string(1, letter));
            const bool shown = p->readUntil(
                [&] {
                    const auto& s = vt.printed();
                    return s.find(static_cast<char32_t>(letter)) != std::u32string::npos ||
                           s.find(static_cast<char32_t>(capital)) != std::u32string::npos;
                },
                2000);
            if (!shown) {
                state.SkipWithError("a typed letter did not show on the screen");
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            p->readFor(1);
            letterBytes += p->output().size() - before;
            if (subject == Subject::Cat) continue;  // cat has no line to keep short
            p->type("<bs>");
            if (subject == Subject::Nano) {
                // The test terminal does not follow all of nano's cursor moves: its answer is
                // read until it is quiet.
                std::size_t seen = 0;
                for (int reads = 0; reads < 400 && p->output().size() != seen; ++reads) {
                    seen = p->output().size();
                    p->readFor(5);
                }
            } else {
                p->readUntil([&] { return vt.cursorRow() == row && vt.cursorColumn() == column; },
                             2000);
                p->readFor(1);
            }
        }
        const double median = percentile(micros, 0.5), p99 = percentile(micros, 0.99);
        state.counters["keys"] = static_cast<double>(micros.size());
        state.counters["median_us"] = median;
        state.counters["p99_us"] = p99;
        state.counters["max_us"] = *std::max_element(micros.begin(), micros.end());
        state.counters["bytes_per_letter"] =
            static_cast<double>(letterBytes) / static_cast<double>(micros.size());
        std::printf(
            "key to screen (%s): median %.0f us, 99th percentile %.0f us, %.1f bytes per letter "
            "over %zu keys\n",
            subjectName(subject), median, p99, state.counters["bytes_per_letter"].value,
            micros.size());
    }
}
BENCHMARK(BM_KeyToScreen)
    ->Arg(static_cast<int>(Subject::VoxlineKitty))
    ->Arg(static_cast<int>(Subject::VoxlineLegacy))
    ->Arg(static_cast<int>(Subject::Nano))
    ->Arg(static_cast<int>(Subject::Cat))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// utime + stime of a process in clock ticks.
std::optional<long> cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::size_t paren = all.rfind(')');
    if (paren == std::string::npos) return std::nullopt;
    std::istringstream rest(all.substr(paren + 1));
    std::vector<std::string> fields;
    for (std::string t; rest >> t;) fields.push_back(t);
    if (fields.size() < 13) return std::nullopt;
    return std::stol(fields[11]) + std::stol(fields[12]);  // fields 14 and 15 of the line
}

void BM_IdleCpu(benchmark::State& state) {
    const TerminalKind kind = state.range(0) == 0 ? TerminalKind::Kitty : TerminalKind::Legacy;
    for (auto _ : state) {
        TempDir dir;
        auto p = startAtTalkScreen(dir, kind);
        if (!p) {
            state.SkipWithError("voxline /S did not reach the talk screen");
            return;
        }
        const auto before = cpuTicks(p->pid());
        p->readFor(idleSeconds * 1000);
        const auto after = cpuTicks(p->pid());
        if (!before || !after) {
            state.SkipWithError("cannot read /proc/<pid>/stat");
            return;
        }
        const double ms = static_cast<double>(*after - *before) * 1000.0 /
                          static_cast<double>(::sysconf(_SC_CLK_TCK));
        state.counters["cpu_ms"] = ms;
        state.counters["cpu_ticks"] = static_cast<double>(*after - *before);
        state.counters["idle_s"] = idleSeconds;
        std::printf("idle at the talk screen (%s): %.0f ms of CPU in %d s\n",
                    kind == TerminalKind::Kitty ? "kitty" : "legacy", ms, idleSeconds);
    }
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
