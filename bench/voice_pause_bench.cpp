// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in voice on SDL's disk driver, which writes what the device is handed at a real
// device's pace: the silence between two lines said one after the other, beside the silence the
// espeak-ng command leaves after the same text at the same rate; and how much speech still
// reaches the device after the stop key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/voice/built_in_voice.hpp"
#include "platform/voice/voice_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/disk_audio.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

constexpr double samplesPerMs = 22.05;

bool loud(std::int16_t s) {
    return s > 300 || s < -300;
}
bool silent(std::int16_t s) {
    return s > -20 && s < 20;
}

// The longest run of silence between the first and the last loud sample.
std::size_t longestGap(const std::vector<std::int16_t>& v) {
    const auto first = std::find_if(v.begin(), v.end(), loud);
    const auto last = std::find_if(v.rbegin(), v.rend(), loud).base();
    std::size_t best = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        run = silent(*it) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The silence espeak-ng -w leaves after the text's last sound; -1 when it did not run.
double commandEndPauseMs(const std::string& text, int rate) {
    testing::TempDir dir;
    const std::string wav = (dir.path() / "own.wav").string();
    const std::string command = "espeak-ng -v en -s " + std::to_string(rate) + " -a 100 -w '" +
                                wav + "' '" + text + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    const std::string bytes = testing::bytesOf(wav);
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos) return -1;
    std::vector<std::int16_t> v((bytes.size() - data - 8) / 2);
    std::copy_n(bytes.data() + data + 8, v.size() * 2, reinterpret_cast<char*>(v.data()));
    const auto tail = std::find_if_not(v.rbegin(), v.rend(), silent) - v.rbegin();
    return static_cast<double>(tail) / samplesPerMs;
}

void waitSpoken(voice::BuiltInVoice& voice, audio::AudioOutput& output) {
    voice.waitUntilSpoken(std::chrono::seconds(20));
    while (output.voiceQueued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void BM_PauseBetweenLines(benchmark::State& state) {
    const char* const text = "hello there";
    for (auto _ : state) {
        for (int rate : {120, 175, 300}) {
            double ours = 0;
            {
                testing::DiskAudio disk;
                audio::AudioOutput output;
                voice::VoiceSettings settings;
                settings.rate = rate;
                voice::BuiltInVoice voice(output, settings);
                voice::VoiceSpeechLink link(output, voice);
                link.open(portSettingByNumber(9));
                link.send(std::string(text) + "\r" + text + "\r");
                waitSpoken(voice, output);
                ours = static_cast<double>(longestGap(disk.samples())) / samplesPerMs;
            }
            const double command = commandEndPauseMs(text, rate);
            if (command < 0) {
                state.SkipWithError("the espeak-ng command did not run");
                return;
            }
            const std::string r = std::to_string(rate);
            state.counters["gap_" + r + "_ms"] = ours;
            state.counters["espeak_cmd_" + r + "_ms"] = command;
            std::printf("rate %d: silence between two lines %.1f ms; espeak-ng -w leaves %.1f ms\n",
                        rate, ours, command);
        }
    }
}
BENCHMARK(BM_PauseBetweenLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// stop() in the middle of a long line: the milliseconds of speech the device was handed after
// it, the worst of ten.
void BM_StopToSilence(benchmark::State& state) {
    for (auto _ : state) {
        double worst = 0, sum = 0;
        constexpr int runs = 10;
        testing::DiskAudio disk;
        audio::AudioOutput output;
        voice::BuiltInVoice voice(output, voice::VoiceSettings{});
        voice::VoiceSpeechLink link(output, voice);
        link.open(portSettingByNumber(9));
        for (int i = 0; i < runs; ++i) {
            link.send("one two three four five six seven eight nine ten eleven twelve\r");
            // Some speech first, at a moment that moves from run to run.
            std::this_thread::sleep_for(std::chrono::milliseconds(300 + 37 * i));
            // The samples handed to the device so far stand in the file in the same order; its
            // size would lag behind them by the writer's buffer.
            link.stopSpeaking();
            const std::size_t at = output.samplesPlayed();
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const std::vector<std::int16_t> v = disk.samples();
            const auto from = v.begin() + static_cast<long>(std::min(at, v.size()));
            const auto lastLoud = std::find_if(v.rbegin(), v.rend(), loud).base();
            const double ms =
                lastLoud > from ? static_cast<double>(lastLoud - from) / samplesPerMs : 0.0;
            worst = std::max(worst, ms);
            sum += ms;
        }
        state.counters["worst_ms"] = worst;
        state.counters["mean_ms"] = sum / runs;
        std::printf(
            "stop key: speech handed to the device after it, worst %.1f ms, mean %.1f ms "
            "over %d stops\n",
            worst, sum / runs, runs);
    }
}
BENCHMARK(BM_StopToSilence)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace voxline
