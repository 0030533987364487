// SPDX-License-Identifier: GPL-3.0-or-later
// ENTER to the first sound as heard: the real program on a pseudo-terminal and the espeak-ng
// and flite commands, all playing to one null sink of a PulseAudio server of the bench's own,
// whose monitor is recorded. A sound counts from its first audible sample (-50 dBFS), not its
// first non-zero one, so that a voice's quiet lead-in is counted as the delay it is.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "platform/audio/sound_format.hpp"
#include "platform/audio/square_tone.hpp"
#include "platform/voice/leading_silence.hpp"
#include "support/pty_process.hpp"
#include "support/pulse_server.hpp"
#include "support/test_files.hpp"

extern char** environ;

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;
using voxline::bench::percentile;

const char* const shortLine = "yes please";
const char* const longLine = "Thank you for coming today. Could you shut the door behind you?";

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

bool audible(std::int16_t s) {
    return std::abs(int{s}) >= voice::audibleLevel;
}

// The program's key clicks are square waves of exactly +-amplitude added to whatever plays:
// its speech is what stands audibly apart from each of -amplitude, 0 and +amplitude.
bool speechBesideClicks(std::int16_t s) {
    const int v = s, a = audio::SquareTone::amplitude;
    return std::min({std::abs(v), std::abs(v - a), std::abs(v + a)}) >= voice::audibleLevel;
}

// The sink's monitor as parec writes it to a file, read as the file grows.
class Monitor {
  public:
    explicit Monitor(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Monitor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Monitor(const Monitor&) = delete;
    Monitor& operator=(const Monitor&) = delete;

    bool ok() const { return fd_ >= 0; }

    // When the first sample recorded from now on that passes `sounds` was played: the time its
    // read returned, less the samples read after it at the sink's rate. Nothing within bound.
    std::optional<Clock::time_point> first(const std::function<bool(std::int16_t)>& sounds,
                                           Clock::duration bound) {
        const Clock::time_point deadline = Clock::now() + bound;
        while (Clock::now() < deadline) {
            const std::vector<std::int16_t> got = read();
            const Clock::time_point now = Clock::now();
            const auto hit = std::find_if(got.begin(), got.end(), sounds);
            if (hit != got.end()) {
                const auto after = static_cast<double>(got.end() - hit - 1);
                return now - std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(after / audio::sampleRate));
            }
            if (got.empty()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

    // Reads until nothing audible has been recorded for quiet; false when bound passes first.
    bool waitQuiet(Clock::duration quiet, Clock::duration bound) {
        const Clock::time_point deadline = Clock::now() + bound;
        std::size_t silent = 0;
        const auto needed = static_cast<std::size_t>(std::chrono::duration<double>(quiet).count() *
                                                     audio::sampleRate);
        while (silent < needed) {
            if (Clock::now() > deadline) return false;
            const std::vector<std::int16_t> got = read();
            const auto lastLoud = std::find_if(got.rbegin(), got.rend(), audible);
            silent = lastLoud == got.rend() ? silent + got.size()
                                            : static_cast<std::size_t>(lastLoud - got.rbegin());
            if (got.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

  private:
    // The whole samples that came since the last read.
    std::vector<std::int16_t> read() {
        char buf[65536];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) carry_.append(buf, static_cast<std::size_t>(n));
        std::vector<std::int16_t> out(carry_.size() / 2);
        std::copy_n(carry_.data(), out.size() * 2, reinterpret_cast<char*>(out.data()));
        carry_.erase(0, out.size() * 2);
        return out;
    }

    int fd_;
    std::string carry_;
};

// A command run with its output thrown away; -1 when it cannot be started.
pid_t spawnQuiet(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

void endCommand(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// The program with the built-in voice as a user runs it: the default settings (key clicks on),
// no synthesizer on COM1, the voice chosen by VOXLINE_VOICE. Nothing when its talk screen
// never came.
std::unique_ptr<PtyProcess> startProgram(const TempDir& dir, const char* voice, bool silent) {
    writeStandardFiles(dir.path());
    // The settings' second item is the feedback: "2" Beep (the default), "1" Silent.
    if (silent)
        put(dir.path() / "Voxline.cfg",
            crlfLines({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}));
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"VOXLINE_COM1", ""}, {"VOXLINE_VOICE", voice}};
    o.terminal = TerminalKind::Kitty;  // which sends the stop key (PAUSE)
    auto p = std::make_unique<PtyProcess>(o);
    if (!p->waitForText("Instant Talk Keys", 10000)) {
        std::fprintf(stderr, "%s\n", p->screen().dump().c_str());
        return nullptr;
    }
    return p;
}

// Twelve subjects in a new random order every round, each after the sink has been quiet for
// 300 ms and a random pause: the program with espeak-ng and with flite, with key clicks on (the
// default) and Silent (the line typed, its clicks heard out, then ENTER; the time runs from
// ENTER to the first audible sample of speech, the ENTER key's own click left out by its
// shape), and the commands `espeak-ng "<line>"`
// (its own PulseAudio output) and `flite -voice slt -t "<line>"` (ALSA's default device, which
// Debian's ALSA set-up hands to the running PulseAudio server), from their start to their
// first audible sample; each with a short and a long line. A sound is stopped once timed (the
// stop key, or the command ended).
void BM_EnterToFirstSoundAtSink(benchmark::State& state) {
    constexpr int rounds = 12;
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
        server.startRecording(5);
        // The server's own first block, rendered before the recorder asked for a small latency,
        // is left to play out.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        Monitor monitor(server.recordingPath());
        TempDir dirs[4];
        std::unique_ptr<PtyProcess> programs[4];
        for (int i = 0; i < 4; ++i)
            programs[i] =
                startProgram(dirs[i], i % 2 == 0 ? "espeak:en" : "flite:cmu_us_slt", i >= 2);
        if (!monitor.ok() || !programs[0] || !programs[1] || !programs[2] || !programs[3]) {
            state.SkipWithError("the recording or the program did not start");
            return;
        }
        struct Subject {
            std::string counter;
            PtyProcess* program;  // null: the command
            std::vector<std::string> command;
            std::vector<double> ms;
        };
        std::vector<Subject> subjects;
        for (const auto& [name, line] : {std::pair{"short", shortLine}, {"long", longLine}}) {
            const std::string l = line, n = name;
            subjects.push_back({"voxline_espeak_" + n, programs[0].get(), {}, {}});
            subjects.push_back({"voxline_flite_" + n, programs[1].get(), {}, {}});
            subjects.push_back({"voxline_espeak_silent_" + n, programs[2].get(), {}, {}});
            subjects.push_back({"voxline_flite_silent_" + n, programs[3].get(), {}, {}});
            subjects.push_back({"espeak_cmd_" + n, nullptr, {"espeak-ng", l}, {}});
            subjects.push_back(
                {"flite_cmd_" + n, nullptr, {"flite", "-voice", "slt", "-t", l}, {}});
        }
        std::vector<Subject*> order;
        for (Subject& s : subjects) order.push_back(&s);
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pauseMs(0, 300);
        const auto fail = [&](const std::string& why) { state.SkipWithError(why.c_str()); };
        for (int round = 0; round < rounds; ++round) {
            std::shuffle(order.begin(), order.end(), random);
            for (Subject* s : order) {
                const bool isShort = s->counter.ends_with("short");
                if (s->program != nullptr) {
                    PtyProcess& p = *s->program;
                    p.type(isShort ? shortLine : longLine);
                    p.readUntilQuiet(50, 2000);
                }
                if (!monitor.waitQuiet(std::chrono::milliseconds(300), std::chrono::seconds(20)))
                    return fail("the sink never fell quiet before " + s->counter);
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
                const Clock::time_point start = Clock::now();
                pid_t pid = -1;
                if (s->program != nullptr) {
                    s->program->type("<enter>");
                } else if ((pid = spawnQuiet(s->command)) < 0) {
                    return fail(s->command[0] + " could not be run");
                }
                const auto heard = monitor.first(
                    s->program != nullptr ? speechBesideClicks : audible, std::chrono::seconds(10));
                if (s->program != nullptr) {
                    s->program->type("<pause>");
                    s->program->readUntilQuiet(50, 2000);
                } else {
                    endCommand(pid);
                }
                if (!heard) return fail(s->counter + " was never heard");
                s->ms.push_back(msSince(start, *heard));
            }
        }
        // The program's own resident memory after its lines, with each voice.
        const char* const programNames[] = {"voxline_espeak", "voxline_flite",
                                            "voxline_espeak_silent", "voxline_flite_silent"};
        for (int i = 0; i < 4; ++i)
            state.counters[std::string(programNames[i]) + "_rss_kB"] =
                static_cast<double>(processMemoryKb(programs[i]->pid(), "VmRSS").value_or(0));
        for (const Subject& s : subjects) {
            state.counters[s.counter + "_median_ms"] = percentile(s.ms, 0.5);
            state.counters[s.counter + "_p90_ms"] = percentile(s.ms, 0.9);
        }
        const auto median = [&](const std::string& c) {
            return state.counters[c + "_median_ms"].value;
        };
        std::printf(
            "ENTER (or the command's start) to the first audible sample at the sink's "
            "monitor, %d rounds in random order, median / p90 ms:\n",
            rounds);
        for (const Subject& s : subjects)
            std::printf("  %-28s %7.1f / %7.1f\n", s.counter.c_str(), percentile(s.ms, 0.5),
                        percentile(s.ms, 0.9));
        std::printf(
            "  the program's resident memory: espeak-ng %.0f kB, flite %.0f kB (Silent %.0f, "
            "%.0f)\n",
            state.counters["voxline_espeak_rss_kB"].value,
            state.counters["voxline_flite_rss_kB"].value,
            state.counters["voxline_espeak_silent_rss_kB"].value,
            state.counters["voxline_flite_silent_rss_kB"].value);
        for (const char* n : {"short", "long"})
            std::printf(
                "  %s line: voxline espeak-ng / the espeak-ng command %.2f (goal <= 0.5); "
                "voxline flite %.1f ms (goal <= 30), the flite command %.1f ms\n",
                n,
                median(std::string("voxline_espeak_") + n) / median(std::string("espeak_cmd_") + n),
                median(std::string("voxline_flite_") + n), median(std::string("flite_cmd_") + n));
    }
}
BENCHMARK(BM_EnterToFirstSoundAtSink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline::testing
