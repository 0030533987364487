// SPDX-License-Identifier: GPL-3.0-or-later
// The tones through the sound output, read back sample by sample from SDL's disk driver.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/audio/audio_speaker.hpp"
#include "platform/audio/sound_format.hpp"
#include "support/disk_audio.hpp"
#include "support/headless.hpp"
#include "support/pulse_server.hpp"
#include "support/required.hpp"
#include "support/thread_wakeups.hpp"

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

// Tones asked for while no device could be had were clicks and beeps of that moment: when a
// device comes later, they are not played late; only what comes after is.
TEST(SoundOutput, TonesQueuedWhileNoDeviceCouldBeHadAreDroppedNotPlayedLate) {
    std::optional<ScopedEnv> none(std::in_place, "SDL_AUDIODRIVER", "no-such-driver");
    AudioOutput output;
    ASSERT_FALSE(output.open().empty());
    for (int i = 0; i < 5; ++i) output.playTone(600, 2205);  // five clicks of a tenth of a second
    none.reset();
    DiskAudio disk;
    ASSERT_EQ(output.reopen(), "");
    const std::vector<std::int16_t> after = squareWave(1500, 2);
    output.playTone(1500, static_cast<std::int64_t>(after.size()));
    ASSERT_TRUE(eventually([&] { return sounding(disk.samples()).size() >= after.size(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // anything more would be in
    EXPECT_EQ(sounding(disk.samples()), after);
}

// A sound system that found no device does not stay up: SDL's ALSA driver would keep a thread
// that looks for new devices, waking ten times a second for the rest of the run.
TEST(SoundOutput, AfterNoDeviceWasFoundNothingOfTheSoundSystemWakes) {
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    ScopedEnv device("AUDIODEV", "hw:99,0");
    ScopedEnv server("PULSE_SERVER", std::nullopt);
    testing::RecordingSpeaker bell;
    AudioOutput output;
    EXPECT_NE(output.open(), "");
    AudioSpeaker speaker(output, bell);
    speaker.click(600, 0.2);
    output.releaseHeldTones();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::uint64_t switches = testing::switchesOfOtherThreads();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(testing::switchesOfOtherThreads(), switches);
}

// A run that sets the device up only when a sound first needs it: the first beep, the one that
// finds there is no device, is not lost, and rings the bell.
TEST(SoundOutput, TheFirstBeepOfARunWithoutASoundDeviceRingsTheBell) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    testing::RecordingSpeaker bell;
    AudioOutput output;
    output.startOnDemand();
    AudioSpeaker speaker(output, bell);
    speaker.beep();
    EXPECT_EQ(bell.tones, (std::vector<testing::Tone>{{0, 0}}));
    speaker.beep();
    EXPECT_EQ(bell.tones.size(), 2u);
}

// Nothing of the sound output wakes and no sample is asked for, over a second of rest. A sound
// server still answers the corking of its stream for some tens of milliseconds: half a
// second is let pass first.
::testing::AssertionResult atRest(const AudioOutput& output) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::uint64_t played = output.samplesPlayed();
    const std::uint64_t switches = testing::switchesOfOtherThreads();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (output.running()) return ::testing::AssertionFailure() << "the device was taken up again";
    if (output.samplesPlayed() != played)
        return ::testing::AssertionFailure() << output.samplesPlayed() - played << " samples played";
    if (const std::uint64_t now = testing::switchesOfOtherThreads(); now != switches)
        return ::testing::AssertionFailure() << now - switches << " switches of other threads";
    return ::testing::AssertionSuccess();
}

// Sounds queued while the device is being set up are played by it; they must not leave behind
// a wish for the device that takes it up again the moment it is let go.
TEST(SoundOutput, TonesQueuedWhileTheDeviceIsSetUpDoNotTakeItUpAgainAfterTheSilence) {
    ScopedEnv dummy("SDL_AUDIODRIVER", "dummy");
    testing::RecordingSpeaker bell;
    AudioOutput output;
    AudioSpeaker speaker(output, bell);
    // Keys clicked, 20 microseconds apart, until the device plays: some of the clicks come
    // while it is being set up.
    const auto typeUntilRunning = [&] {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < bound) {
            speaker.tone(600, 0.2);
            if (output.running()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return false;
    };
    output.start();
    ASSERT_TRUE(typeUntilRunning());
    ASSERT_TRUE(eventually([&] { return output.releases() == 1; }));
    EXPECT_TRUE(atRest(output));
    // After the silence the clicks take the device up again, and go on while that is under way.
    ASSERT_TRUE(typeUntilRunning());
    ASSERT_TRUE(eventually([&] { return output.releases() == 2; }));
    EXPECT_TRUE(atRest(output));
    EXPECT_TRUE(bell.tones.empty());
}

// A key's click is held until the front-end has written the key's echo, and sounds then: on
// the user's sound server, nothing of it reaches the sink before it is let go.
TEST(SoundOutput, AHeldClickSoundsOnlyOnceItIsLetGo) {
    VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
    // Every sample of the click is looked for in the recording.
    testing::PulseServer server(testing::PulseConfiguration::Bare,
                                testing::PulseServer::RenderedAhead::Kept);
    ASSERT_EQ(server.failure(), "");
    server.startRecording();
    testing::RecordingSpeaker bell;
    AudioOutput output;
    ASSERT_EQ(output.open(), "");
    AudioSpeaker speaker(output, bell);
    // The recording is under way, and the stream's first asking for samples has come and gone
    // with nothing to play.
    ASSERT_TRUE(eventually([&] { return !server.recorded().empty(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    speaker.click(600, 0.2);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(sounding(server.recorded()).empty()) << "the click sounded before it was let go";
    output.releaseHeldTones();
    const auto click = squareWave(600, 0.2);
    EXPECT_TRUE(eventually([&] { return testing::contains(sounding(server.recorded()), click); }))
        << sounding(server.recorded()).size() << " of the click's " << click.size()
        << " samples heard";
    // A tone is not held: it sounds at once.
    speaker.tone(2500, 0.4);
    const auto tone = squareWave(2500, 0.4);
    EXPECT_TRUE(eventually([&] { return testing::contains(sounding(server.recorded()), tone); }));
    EXPECT_TRUE(bell.tones.empty());
}

// After a silence the user's sound server wakes no more for us either: a server without
// module-suspend-on-idle keeps a sink with a paused (corked) stream at work some 670 times a
// second. Nothing records its sink here, which would keep it at work.
TEST(SoundOutput, AfterASilenceTheSoundServerRestsToo) {
    VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
    testing::PulseServer server;
    ASSERT_EQ(server.failure(), "");
    testing::RecordingSpeaker bell;
    AudioOutput output;
    ASSERT_EQ(output.open(), "");
    AudioSpeaker speaker(output, bell);
    speaker.tone(600, 0.2);
    ASSERT_TRUE(eventually([&] { return output.releases() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::uint64_t switches = testing::switchesOfProcess(server.pid());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(testing::switchesOfProcess(server.pid()), switches);
    // And the next tone takes the device up again.
    speaker.tone(2500, 0.4);
    EXPECT_TRUE(eventually([&] { return output.running(); }));
    EXPECT_TRUE(bell.tones.empty());
}

// The three ways to a sound device that the program meets: SDL's dummy driver (no sound
// card), SDL's disk driver (the samples in a file) and the user's own PulseAudio server.
enum class Driver { Dummy, Disk, Pulse };

class QuietAtRest : public ::testing::TestWithParam<Driver> {};

TEST_P(QuietAtRest, AfterASilenceNothingWakesAndTheNextToneIsHeardWhole) {
    std::unique_ptr<DiskAudio> disk;
    std::unique_ptr<ScopedEnv> dummy;
    std::unique_ptr<testing::PulseServer> server;
    switch (GetParam()) {
        case Driver::Dummy: dummy = std::make_unique<ScopedEnv>("SDL_AUDIODRIVER", "dummy"); break;
        case Driver::Disk: disk = std::make_unique<DiskAudio>(); break;
        case Driver::Pulse:
            VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
            // Every sample of the tone after the rest is looked for in the recording.
            server = std::make_unique<testing::PulseServer>(
                testing::PulseConfiguration::Bare, testing::PulseServer::RenderedAhead::Kept);
            ASSERT_EQ(server->failure(), "");
            server->startRecording();
            break;
    }
    testing::RecordingSpeaker bell;
    AudioOutput output;
    ASSERT_EQ(output.open(), "");
    AudioSpeaker speaker(output, bell);
    speaker.tone(600, 0.2);  // a key click, then silence
    // The README promises that the device is let go after a few seconds of silence.
    ASSERT_TRUE(eventually([&] { return output.releases() == 1; }));
    EXPECT_FALSE(output.running());
    EXPECT_TRUE(output.isOpen()) << "let go is not gone: the next sound takes it up again";

    // At rest no thread of the sound output wakes and no sample is asked for. A sound server
    // still answers the corking of its stream for some tens of milliseconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::uint64_t played = output.samplesPlayed();
    const std::uint64_t switches = testing::switchesOfOtherThreads();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(testing::switchesOfOtherThreads(), switches);
    EXPECT_EQ(output.samplesPlayed(), played);

    // The recognition tone right after the rest is heard from its first sample to its last.
    speaker.tone(2500, 0.4);
    const auto wave = squareWave(2500, 0.4);
    const auto heard = [&] {
        if (disk) return testing::contains(sounding(disk->samples()), wave);
        if (server) return testing::contains(sounding(server->recorded()), wave);
        return output.samplesPlayed() >= played + wave.size();
    };
    EXPECT_TRUE(eventually(heard)) << (server ? sounding(server->recorded()).size() : 0)
                                   << " sounding samples recorded; first tone whole: "
                                   << (server && testing::contains(sounding(server->recorded()), squareWave(600, 0.2)));
    EXPECT_TRUE(output.running());
    EXPECT_TRUE(bell.tones.empty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, QuietAtRest,
                         ::testing::Values(Driver::Dummy, Driver::Disk, Driver::Pulse),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Driver::Dummy: return std::string("SdlDummy");
                                 case Driver::Disk: return std::string("SdlDisk");
                                 case Driver::Pulse: return std::string("PulseAudioNullSink");
                             }
                             return std::string();
                         });

}  // namespace
}  // namespace voxline
