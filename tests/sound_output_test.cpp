// The tones through the sound output, read back sample by sample from SDL's disk driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_speaker.hpp"
#include "platform/audio/sound_format.hpp"
#include "support/disk_audio.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using audio::AudioOutput;
using audio::AudioSpeaker;
using testing::DiskAudio;
using testing::eventually;
using testing::ScopedEnv;

// A square wave of hz for ticks clock ticks at 22,050 samples a second, written out from its
// definition: high for the first half of every cycle, starting at the top.
std::vector<std::int16_t> squareWave(int hz, double ticks) {
    const std::int64_t n = std::llround(ticks * 22050 / 18.2);
    std::vector<std::int16_t> v;
    for (std::int64_t k = 0; k < n; ++k) {
        const double cycle = static_cast<double>(k) * hz / 22050.0;
        const bool high = cycle - static_cast<double>(static_cast<std::int64_t>(cycle)) < 0.5;
        v.push_back(high ? audio::SquareTone::amplitude : -audio::SquareTone::amplitude);
    }
    return v;
}

// The samples that are not silence, in order. A square wave never passes through zero, so
// the gaps between tones that a device's buffers put in fall out.
std::vector<std::int16_t> sounding(const std::vector<std::int16_t>& all) {
    std::vector<std::int16_t> v;
    for (std::int16_t s : all)
        if (s != 0) v.push_back(s);
    return v;
}

TEST(SoundOutput, EveryToneOfTheTableSoundsWithItsFrequencyAndLength) {
    DiskAudio disk;
    testing::RecordingSpeaker bell;
    std::vector<std::int16_t> expected;
    std::int64_t total = 0;
    {
        AudioOutput output;
        ASSERT_EQ(output.open(), "");
        AudioSpeaker speaker(output, bell);
        const struct {
            int hz;
            double ticks;
        } table[] = {
            {600, 0.2},                                 // key click
            {1500, 0.2},                                // SPACE and ENTER
            {2500, 0.4},                                // recognition tone
            {200, 0.7},                                 // help pages
            {1000, 1},   {700, 1}, {500, 1}, {400, 1},  // the stored tune
        };
        for (const auto& t : table) {
            speaker.tone(t.hz, t.ticks);
            const auto wave = squareWave(t.hz, t.ticks);
            expected.insert(expected.end(), wave.begin(), wave.end());
        }
        speaker.beep();
        const auto beep = squareWave(AudioSpeaker::beepHz, AudioSpeaker::beepTicks);
        expected.insert(expected.end(), beep.begin(), beep.end());
        total = static_cast<std::int64_t>(expected.size());
        const std::uint64_t start = output.samplesPlayed();
        ASSERT_TRUE(eventually([&] {
            return output.samplesPlayed() > start + static_cast<std::uint64_t>(total) + 4096;
        }));
    }
    EXPECT_TRUE(bell.tones.empty()) << "the sound card beeps, not the terminal bell";
    const std::vector<std::int16_t> got = sounding(disk.samples());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_EQ(got, expected);
    // The lengths themselves: 0.2 ticks of 1/18.2 s at 22,050 Hz are 242 samples.
    EXPECT_EQ(audio::samplesForTicks(0.2), 242);
    EXPECT_EQ(audio::samplesForTicks(1), 1212);
}

TEST(SoundOutput, WithoutASoundDeviceTonesAreSilentAndTheBellBeeps) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::RecordingSpeaker bell;
    AudioOutput output;
    const std::string why = output.open();
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why, output.failure());
    EXPECT_FALSE(output.isOpen());
    AudioSpeaker speaker(output, bell);
    speaker.tone(600, 0.2);
    speaker.beep();
    EXPECT_EQ(bell.tones, (std::vector<testing::Tone>{{0, 0}}));
}

}  // namespace
}  // namespace voxline
