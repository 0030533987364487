// The built-in voice: from send() of an utterance (what ENTER does) to the first non-silent
// sample our callback hands to the sound device, side by side with `espeak-ng --stdout` from
// process start to its first byte of audio and its first non-silent sample; and the resident
// memory with the voice loaded. The sound device is SDL's dummy driver, which takes samples at
// a real device's pace, in buffers of 512 samples (23 ms).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/voice/built_in_voice.hpp"
#include "platform/voice/voice_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/scoped_env.hpp"

extern char** environ;

namespace voxline {
namespace {

using Clock = std::chrono::steady_clock;
using voxline::bench::percentile;
constexpr int runs = 40;
const char* const phrase = "yes please";

double msSince(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// espeak-ng --stdout from the spawn to its first byte after the WAV header, and to its first
// sample that is not silence; false when the command cannot be run.
bool espeakCommand(double& firstByteMs, double& firstSoundMs) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("espeak-ng"), const_cast<char*>("--stdout"),
                    const_cast<char*>(phrase), nullptr};
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = ::posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return false;
    }
    std::vector<unsigned char> got;
    firstByteMs = firstSoundMs = -1;
    unsigned char buf[4096];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        const Clock::time_point now = Clock::now();
        const std::size_t before = got.size();
        got.insert(got.end(), buf, buf + n);
        if (firstByteMs < 0 && got.size() > 44) firstByteMs = msSince(start, now);
        for (std::size_t i = std::max<std::size_t>(44, before & ~std::size_t{1});
             firstSoundMs < 0 && i + 1 < got.size(); i += 2)
            if (got[i] != 0 || got[i + 1] != 0) firstSoundMs = msSince(start, now);
        if (firstSoundMs >= 0) break;
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return firstByteMs >= 0 && firstSoundMs >= 0;
}

void BM_SendToFirstSound(benchmark::State& state) {
    testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (auto _ : state) {
        const long rssBefore = residentKb();
        audio::AudioOutput output;
        if (!output.open().empty()) {
            state.SkipWithError("SDL's dummy audio driver did not open");
            return;
        }
        voice::BuiltInVoice voice(output, voice::VoiceSettings{});
        voice::VoiceSpeechLink link(output, voice);
        link.open(portSettingByNumber(9));
        std::vector<double> ours, byte, sound;
        long rssLoaded = 0;
        for (int i = 0; i < runs; ++i) {
            const Clock::time_point start = Clock::now();
            link.send(std::string(phrase) + "\r");
            while (output.lastVoiceOnset() < start)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ours.push_back(msSince(start, output.lastVoiceOnset()));
            if (i == 0) rssLoaded = residentKb();
            // The utterance is heard to its end before the next one is timed.
            voice.waitUntilSpoken(std::chrono::seconds(10));
            while (output.voiceQueued() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            double b = 0, s = 0;
            if (!espeakCommand(b, s)) {
                state.SkipWithError("the espeak-ng command did not run");
                return;
            }
            byte.push_back(b);
            sound.push_back(s);
        }
        const double median = percentile(ours, 0.5), p99 = percentile(ours, 0.99);
        const double cmdByte = percentile(byte, 0.5), cmdSound = percentile(sound, 0.5);
        state.counters["median_ms"] = median;
        state.counters["p99_ms"] = p99;
        state.counters["espeak_cmd_first_byte_ms"] = cmdByte;
        state.counters["espeak_cmd_first_sound_ms"] = cmdSound;
        state.counters["ratio_to_first_byte"] = median / cmdByte;
        state.counters["rss_kb"] = static_cast<double>(rssLoaded);
        std::printf(
            "built-in voice, \"%s\": send() to the first non-silent sample handed to the sound "
            "device median %.1f ms, 99th percentile %.1f ms over %d utterances (goal: under 50 "
            "ms)\n"
            "espeak-ng --stdout, same text: process start to first byte of audio median %.1f ms "
            "(p99 %.1f), to first non-silent sample median %.1f ms (p99 %.1f)\n"
            "ratio ours / espeak-ng first byte %.2f, ours / espeak-ng first sound %.2f (goal: "
            "under 0.5)\n"
            "resident memory with the voice loaded and the sound device open: %ld kB (%ld kB "
            "before either)\n",
            phrase, median, p99, runs, cmdByte, percentile(byte, 0.99), cmdSound,
            percentile(sound, 0.99), median / cmdByte, median / cmdSound, rssLoaded, rssBefore);
    }
}
BENCHMARK(BM_SendToFirstSound)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline
