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

std::vector<std::int16_t> squareWave(int hz, double ticks) {
    return testing::squareWave(hz, ticks, audio::SquareTone::amplitude);
}
using testing::sounding;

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
        // The PC's standard beep: 800 Hz for a quarter of a second.
        const auto beep = squareWave(800, 0.25 * 18.2);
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
