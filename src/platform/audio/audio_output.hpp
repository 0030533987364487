#pragma once
// The one sound device of the program, shared by the voice and the tones. It is opened once at
// start-up and kept open, so that no first syllable is lost to a device that is still waking
// up. Our own callback mixes the two sources; the callers only ever hold a lock for a copy.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/sound_format.hpp"
#include "platform/audio/square_tone.hpp"

namespace voxline::audio {

class AudioOutput {
  public:
    AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
    ~AudioOutput();

    // The longest a close of the device may take; a device that does not let go in this time
    // (a sound server or driver that stalls) is left behind until the process ends.
    static constexpr std::chrono::seconds closeBound{1};

    // True once a device of this process was left behind: its thread may hold the sound
    // driver's files for ever, so the process must end without the exit handlers that would
    // flush them.
    static bool deviceLeftBehind();

    // Opens the device if it is not open. Returns the empty text on success, otherwise the
    // sound system's reason.
    std::string open();
    bool isOpen() const { return device_ != 0; }
    // The device was open and has stopped (the sound server went away or was restarted).
    bool lost() const;
    // Closes the device and the sound system and opens both again; returns as open().
    std::string reopen();
    // The reason the last opening failed; empty after a success.
    const std::string& failure() const { return failure_; }

    // Queues a tone after the tones already queued; never waits.
    void playTone(int hz, std::int64_t samples);
    // Copies as many of the voice's samples as there is room for and returns how many.
    std::size_t playVoice(const std::int16_t* samples, std::size_t n);
    // Voice samples queued and not yet handed to the device.
    std::size_t voiceQueued() const;
    static constexpr std::size_t voiceCapacity = sampleRate;  // one second ahead

    // When the callback last handed the device a non-silent voice sample after the voice had
    // run dry: the moment a listener begins to hear an utterance. Zero before the first.
    std::chrono::steady_clock::time_point lastVoiceOnset() const;
    // Samples the callback has handed to the device.
    std::uint64_t samplesPlayed() const { return played_.load(std::memory_order_relaxed); }

  private:
    static void callback(void* self, Uint8* stream, int length);
    void fill(std::int16_t* out, std::size_t n);
    void closeDevice();

    SDL_AudioDeviceID device_ = 0;
    bool systemUp_ = false;
    bool leftBehind_ = false;  // a device did not close in time; the sound system stays up
    std::string failure_;

    mutable std::mutex lock_;  // guards tones_ and the voice ring; held only for copies
    SquareTone tones_;
    std::vector<std::int16_t> ring_;
    std::size_t ringStart_ = 0, ringSize_ = 0;
    bool voiceSounding_ = false;  // callback thread only

    std::atomic<std::int64_t> onsetNs_{0};
    std::atomic<std::uint64_t> played_{0};
};

}  // namespace voxline::audio
