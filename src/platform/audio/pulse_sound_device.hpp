#pragma once
// The sound device as a stream of the user's PulseAudio server (or PipeWire's PulseAudio
// service). The stream stays connected and is corked while there is nothing to play: a corked
// stream is never asked for samples, so no thread of ours wakes, and uncorking it is heard at
// once. A stream connected anew is not: a server whose sink has been idle has rendered up to
// two seconds ahead, and a new stream is mixed in only when that block has played out.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <string>

#include "platform/audio/sound_device.hpp"

namespace voxline::audio {

class PulseSoundDevice : public SoundDevice {
  public:
    // The server keeps this much of our sound ahead of the speaker: the first sample of a
    // syllable waits at most this long behind the ones already written.
    static constexpr pa_usec_t targetLatencyUs = 6'000;
    // Connecting to a server that does not answer gives up after this long.
    static constexpr pa_usec_t connectBoundUs = 2'000'000;

    explicit PulseSoundDevice(FillSamples fill) : fill_(std::move(fill)) {}
    ~PulseSoundDevice() override;
    std::string resume() override;
    void suspend() override;
    bool lost() const override { return failed_.load(); }
    void restart() override;

  private:
    std::string connect();
    void cork(bool on);
    static void contextChanged(pa_context* c, void* self);
    static void streamChanged(pa_stream* s, void* self);
    static void writable(pa_stream* s, std::size_t bytes, void* self);
    static void timedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    FillSamples fill_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool timedOut_ = false;  // under the loop's lock
    std::atomic<bool> failed_{false};
};

}  // namespace voxline::audio
