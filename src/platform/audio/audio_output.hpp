// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one sound output of the program, shared by the voice and the tones. Our own fill mixes
// the two sources; the callers only ever hold a lock for a copy and never wait for the device.
//
// A steward thread owns the device. It sets it up in the background, lets it go after
// idleRelease with nothing to play, so that nothing of ours wakes while the user is silent,
// and takes it up again as soon as a tone or a syllable is queued. What is queued meanwhile
// waits in the output, so the first syllable after a silence is played whole.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/sound_device.hpp"
#include "platform/audio/sound_format.hpp"
#include "platform/audio/square_tone.hpp"

namespace voxline::audio {

class AudioOutput {
  public:
    // How long the device is kept with nothing to play before it is let go.
    static constexpr std::chrono::seconds idleRelease{3};
    // The longest open() and reopen() wait for the steward's answer.
    static constexpr std::chrono::seconds answerBound{5};

    // True once a device of this process was left behind: its thread may hold the sound
    // driver's files for ever, so the process must end without the exit handlers that would
    // flush them.
    static bool deviceLeftBehind();

    AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    // Sets the device up on the steward thread and returns at once.
    void start();
    // Starts the steward, which sets the device up only when the first tone or syllable is
    // queued, or open() asks for it: a run that never sounds never loads the sound system.
    void startOnDemand();
    // start(), then waits for the first setting up. Returns the empty text on success,
    // otherwise the sound system's reason.
    std::string open();
    // The device was set up (it may be let go while idle), is being set up, or will be when
    // something is queued.
    bool isOpen() const;
    // The first setting up has finished, with the device or without it.
    bool tried() const;
    // The device stopped on its own (the sound server went away or was restarted), or taking
    // it up again after a silence failed.
    bool lost() const;
    // Starts the sound system afresh and sets the device up again; returns as open().
    std::string reopen();
    // The reason the last setting up failed; empty after a success.
    std::string failure() const;

    // Queues a tone after the tones already queued; never waits.
    void playTone(int hz, std::int64_t samples);
    // Queues a tone as playTone does, but hands it to the device only at releaseHeldTones():
    // a key's click follows the key's echo on the screen.
    void holdTone(int hz, std::int64_t samples);
    // Hands the held tones to the device; cheap when none is held.
    void releaseHeldTones();
    // Copies as many of the voice's samples as there is room for and returns how many.
    std::size_t playVoice(const std::int16_t* samples, std::size_t n);
    // Drops the voice samples not yet handed to the device; the tones play on.
    void dropVoice();
    // Voice samples queued and not yet handed to the device.
    std::size_t voiceQueued() const;
    static constexpr std::size_t voiceCapacity = sampleRate;  // one second ahead

    // When the fill last handed the device a non-silent voice sample after the voice had
    // run dry: the moment a listener begins to hear an utterance. Zero before the first.
    std::chrono::steady_clock::time_point lastVoiceOnset() const;
    // Samples handed to the device.
    std::uint64_t samplesPlayed() const { return played_.load(std::memory_order_relaxed); }
    // Times the device was let go after a silence.
    std::uint64_t releases() const { return releases_.load(std::memory_order_acquire); }
    // The device is set up and pulling samples now.
    bool running() const;

  private:
    enum class Phase { Starting, Running, Released, Failed };

    void mix(std::int16_t* out, std::size_t n);
    void steward();
    bool setUpDue() const;  // under stateLock_
    std::string setUp();
    void wantDevice();
    bool somethingQueued() const;
    std::string waitForAnswer(std::unique_lock<std::mutex>& hold, std::uint64_t after);

    // The steward's state; held briefly by callers, never across a device call.
    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    Phase phase_ = Phase::Starting;
    bool started_ = false, wanted_ = false, restartWanted_ = false, stopping_ = false;
    bool setUpWanted_ = false;  // set up before anything is queued
    bool everRunning_ = false;
    std::uint64_t answers_ = 0;  // settings up finished, successful or not
    std::string failure_;
    std::unique_ptr<SoundDevice> device_;  // the steward's only
    std::thread steward_;

    mutable std::mutex lock_;  // guards tones_ and the voice ring; held only for copies
    SquareTone tones_;
    std::vector<std::int16_t> ring_;
    std::size_t ringStart_ = 0, ringSize_ = 0;
    bool voiceSounding_ = false;  // fill only

    std::atomic<std::int64_t> onsetNs_{0};
    std::atomic<std::int64_t> lastSoundNs_{0};  // when the fill last had something to play
    std::atomic<std::uint64_t> played_{0};
    std::atomic<std::uint64_t> releases_{0};
    std::atomic<bool> held_{false};  // tones queued and not handed to the device yet
};

}  // namespace voxline::audio
