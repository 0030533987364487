// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound device as a stream of the user's PulseAudio server (or PipeWire's PulseAudio
// service). The connection stays; the stream is let go while there is nothing to play, so that
// neither the server nor a thread of ours wakes, and made again for the next sound. While it
// plays, silence is not written: a server whose sink has nothing else to play
// renders up to two seconds ahead, and a stream that keeps it fed with silence is heard only
// when that block has played out. A stream that ran dry instead makes the server take back
// what it rendered ahead as soon as samples come, and the samples are written the moment they
// are queued.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <string>

#include "platform/audio/sound_device.hpp"
#include "platform/audio/sound_format.hpp"

namespace voxline::audio {

class PulseSoundDevice : public SoundDevice {
  public:
    // The server keeps this much of our sound ahead of the speaker: the first sample of a
    // syllable waits at most this long behind the ones already written.
    static constexpr pa_usec_t targetLatencyUs = 6'000;
    // The silence before the first sound after a dry spell: the server's latency for us.
    static constexpr std::size_t leadSamples = targetLatencyUs * sampleRate / 1'000'000;
    // Connecting to a server that does not answer gives up after this long.
    static constexpr pa_usec_t connectBoundUs = 2'000'000;

    // hasSound tells whether anything waits to be played; fill is called only when it does.
    PulseSoundDevice(FillSamples fill, std::function<bool()> hasSound)
        : fill_(std::move(fill)), hasSound_(std::move(hasSound)) {}
    ~PulseSoundDevice() override;
    std::string resume() override;
    void suspend() override;
    bool lost() const override { return failed_.load(); }
    void restart() override;
    void soundQueued() override;

  private:
    std::string connect();  // the loop and the connection to the server
    std::string openStream();
    static void contextChanged(pa_context* c, void* self);
    static void streamChanged(pa_stream* s, void* self);
    static void writable(pa_stream* s, std::size_t bytes, void* self);
    static void timedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);

    FillSamples fill_;
    std::function<bool()> hasSound_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    bool timedOut_ = false;  // under the loop's lock
    bool dry_ = true;        // nothing written since the last write was skipped; the same
    std::atomic<bool> failed_{false};
};

}  // namespace voxline::audio
