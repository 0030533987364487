// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "platform/audio/audio_output.hpp"
#include "platform/errors.hpp"
#include "platform/speechd/speechd_speech_link.hpp"
#include "platform/voice/built_in_voice.hpp"
#include "platform/voice/voice_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/scoped_env.hpp"
#include "support/pulse_server.hpp"
#include "support/speechd_daemon.hpp"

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
        // Each line at a random moment, so that none is locked to the device's period.
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pauseUs(0, 30'000);
        for (int i = 0; i < runs; ++i) {
            std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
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
            "device median %.1f ms, 99th percentile %.1f ms over %d utterances at random moments\n"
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

// The first non-silent sample appended to the daemon's sound file after offset, waiting up to
// bound; false when none came.
bool firstSoundInFile(const std::string& path, long offset, Clock::time_point& at,
                      Clock::duration bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    while (f == nullptr && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        f = std::fopen(path.c_str(), "rb");
    }
    if (f == nullptr) return false;
    std::fseek(f, offset, SEEK_SET);
    std::int16_t buf[4096];
    bool found = false;
    while (!found && Clock::now() < deadline) {
        const std::size_t n = std::fread(buf, sizeof buf[0], std::size(buf), f);
        const Clock::time_point now = Clock::now();
        if (std::any_of(buf, buf + n, [](std::int16_t v) { return v != 0; })) {
            at = now;
            found = true;
        } else if (n == 0) {
            std::clearerr(f);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    std::fclose(f);
    return found;
}

long fileSize(const std::string& path) {
    std::error_code e;
    const auto n = std::filesystem::file_size(path, e);
    return e ? 0 : static_cast<long>(n);
}

// The first line after start-up and the first after a silence long enough for the sound device
// to be let go, on a real PulseAudio server (Debian's, with a null sink, as the user's own
// server): from send() to the first non-silent sample recorded from the sink's monitor, that
// is when the server played it; the recorder's own 5 ms of latency count against us. Each
// comes at a random moment: up to 2 s after the program set up its sound and voice, and up to
// 1 s after the device was let go.
void BM_FirstLineOnPulseAudio(benchmark::State& state) {
    constexpr int rounds = 8;
    for (auto _ : state) {
        if (!testing::PulseServer::installed()) {
            state.SkipWithError("pulseaudio is not installed");
            return;
        }
        testing::PulseServer server;
        if (!server.failure().empty()) {
            state.SkipWithError(("pulseaudio: " + server.failure()).c_str());
            return;
        }
        server.startRecording(5);
        // A user's server has run for a while before the program starts: its own first block,
        // rendered before the recorder asked for a small latency, is left to play out.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const std::string recording = server.recordingPath().string();
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> afterStart(0, 2000), afterRelease(0, 1000);
        std::vector<double> first, again, handedFirst, handedAgain;
        // One line at the moment given, heard to its end; false when it was never heard.
        const auto speak = [&](audio::AudioOutput& output, voice::BuiltInVoice& v,
                               voice::VoiceSpeechLink& link, std::vector<double>& heardMs,
                               std::vector<double>& handedMs) {
            const long offset = fileSize(recording);
            const Clock::time_point start = Clock::now();
            link.send(std::string(phrase) + "\r");
            Clock::time_point heard{};
            if (!firstSoundInFile(recording, offset, heard, std::chrono::seconds(10))) return false;
            heardMs.push_back(msSince(start, heard));
            handedMs.push_back(msSince(start, output.lastVoiceOnset()));
            v.waitUntilSpoken(std::chrono::seconds(10));
            return true;
        };
        for (int round = 0; round < rounds; ++round) {
            // As the program starts: the sound set up in the background, the voice loaded.
            audio::AudioOutput output;
            output.start();
            voice::BuiltInVoice v(output, voice::VoiceSettings{});
            voice::VoiceSpeechLink link(output, v);
            link.open(portSettingByNumber(9));
            std::this_thread::sleep_for(std::chrono::milliseconds(afterStart(random)));
            if (!speak(output, v, link, first, handedFirst)) {
                state.SkipWithError("the first line after start-up was never heard");
                return;
            }
            const std::uint64_t releases = output.releases();
            const Clock::time_point bound = Clock::now() + std::chrono::seconds(20);
            while (output.releases() == releases && Clock::now() < bound)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (output.releases() == releases) {
                state.SkipWithError("the sound device was never let go");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(afterRelease(random)));
            if (!speak(output, v, link, again, handedAgain)) {
                state.SkipWithError("the first line after a silence was never heard");
                return;
            }
        }
        state.counters["after_start_median_ms"] = percentile(first, 0.5);
        state.counters["after_start_max_ms"] = percentile(first, 1.0);
        state.counters["after_silence_median_ms"] = percentile(again, 0.5);
        state.counters["after_silence_max_ms"] = percentile(again, 1.0);
        std::printf(
            "PulseAudio, \"%s\", %d rounds: the first line within 2 s of start-up played by the "
            "server after median %.1f ms (max %.1f; handed to the stream after %.1f), the first "
            "after the device was let go after median %.1f ms (max %.1f; handed after %.1f); "
            "goal: 50 ms\n",
            phrase, rounds, percentile(first, 0.5), percentile(first, 1.0),
            percentile(handedFirst, 0.5), percentile(again, 0.5), percentile(again, 1.0),
            percentile(handedAgain, 0.5));
    }
}
BENCHMARK(BM_FirstLineOnPulseAudio)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ENTER to the first non-silent sample for each voice, in one run, in a new random order every
// round and at a random moment: espeak-ng and flite inside the program (the sample handed to
// the sound device), and speech-dispatcher, the real daemon started here with its espeak-ng
// module (the sample reaching its sound output, ALSA's file plugin over the null device).
void BM_EnterToFirstSoundEachVoice(benchmark::State& state) {
    // Each line is heard to its end: 20 rounds of three take about 40 s.
    constexpr int rounds = 20;
    testing::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    for (auto _ : state) {
        testing::SpeechdDaemon daemon;
        if (!daemon.problem().empty()) {
            state.SkipWithError(("speech-dispatcher: " + daemon.problem()).c_str());
            return;
        }
        testing::ScopedEnv address("SPEECHD_ADDRESS", daemon.address());
        audio::AudioOutput output;
        if (!output.open().empty()) {
            state.SkipWithError("SDL's dummy audio driver did not open");
            return;
        }
        voice::VoiceSettings flite;
        flite.engine = voice::VoiceEngine::Flite;
        flite.voice = "cmu_us_slt";
        voice::VoiceSettings service;
        service.engine = voice::VoiceEngine::Speechd;
        service.module = "espeak-ng";
        service.voice.clear();
        speechd::SpeechdSpeechLink serviceLink(service);
        try {
            serviceLink.open(portSettingByNumber(9));
        } catch (const DeviceUnavailable& e) {
            state.SkipWithError((std::string(e.what()) + ": " + e.osReason).c_str());
            return;
        }
        std::vector<double> took[3];
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pause(0, 50);
        int order[3] = {0, 1, 2};
        for (int round = 0; round < rounds; ++round) {
            std::shuffle(std::begin(order), std::end(order), random);
            for (int which : order) {
                Clock::time_point start{}, heard{};
                if (which == 2) {
                    const long offset = fileSize(daemon.soundFile());
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
                    start = Clock::now();
                    serviceLink.send(std::string(phrase) + "\r");
                    if (!firstSoundInFile(daemon.soundFile(), offset, heard,
                                          std::chrono::seconds(10))) {
                        state.SkipWithError("speech-dispatcher's sound never came");
                        return;
                    }
                    serviceLink.waitUntilSpoken(std::chrono::seconds(10));
                } else {
                    // The program holds one engine at a time: the voice is loaded for its turn,
                    // as at start-up, and the time runs from the line sent after.
                    voice::BuiltInVoice v(output, which == 0 ? voice::VoiceSettings{} : flite);
                    voice::VoiceSpeechLink link(output, v);
                    try {
                        link.open(portSettingByNumber(9));
                    } catch (const DeviceUnavailable& e) {
                        state.SkipWithError((std::string(e.what()) + ": " + e.osReason).c_str());
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
                    start = Clock::now();
                    link.send(std::string(phrase) + "\r");
                    const Clock::time_point deadline = start + std::chrono::seconds(10);
                    while (output.lastVoiceOnset() < start && Clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    heard = output.lastVoiceOnset();
                    if (heard < start) {
                        state.SkipWithError("a built-in voice was never heard");
                        return;
                    }
                    // Heard to its end, so that the next onset is the next line's own.
                    v.waitUntilSpoken(std::chrono::seconds(10));
                    while (output.voiceQueued() > 0 && Clock::now() < deadline)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                took[which].push_back(msSince(start, heard));
            }
        }
        const char* names[] = {"espeak", "flite", "speechd"};
        for (int i = 0; i < 3; ++i) {
            state.counters[std::string(names[i]) + "_median_ms"] = percentile(took[i], 0.5);
            state.counters[std::string(names[i]) + "_p99_ms"] = percentile(took[i], 0.99);
        }
        std::printf(
            "ENTER to the first non-silent sample, \"%s\", %d rounds in random order at random "
            "moments: espeak-ng median %.1f ms (p99 %.1f), flite median %.1f ms (p99 %.1f), "
            "speech-dispatcher with espeak-ng, at its sound output, median %.1f ms (p99 %.1f)\n",
            phrase, rounds, percentile(took[0], 0.5), percentile(took[0], 0.99),
            percentile(took[1], 0.5), percentile(took[1], 0.99), percentile(took[2], 0.5),
            percentile(took[2], 0.99));
    }
}
BENCHMARK(BM_EnterToFirstSoundEachVoice)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace voxline
