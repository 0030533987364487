// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/pulse_sound_device.hpp"

#include <algorithm>
#include <utility>

#include "platform/audio/sound_format.hpp"
#include "platform/signal_free_thread.hpp"

namespace voxline::audio {

PulseSoundDevice::~PulseSoundDevice() {
    restart();
}

std::string PulseSoundDevice::resume() {
    if (failed_) restart();
    if (loop_ == nullptr) {
        if (std::string why = connect(); !why.empty()) {
            restart();
            return why;
        }
    }
    if (stream_ == nullptr) {
        if (std::string why = openStream(); !why.empty()) {
            restart();
            return why;
        }
    }
    // The server asks again only for room it has not asked for yet: what waits is written now.
    soundQueued();
    return {};
}

void PulseSoundDevice::suspend() {
    if (stream_ == nullptr) return;
    // The stream is let go, the connection kept: a server without module-suspend-on-idle keeps
    // a sink with a corked stream running, some 670 wake-ups a second, and one with no stream
    // at rest. Nothing waits for the server's answer: a stalled server must not hold the
    // steward.
    pa_threaded_mainloop_lock(loop_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    dry_ = true;
    pa_threaded_mainloop_unlock(loop_);
}

std::string PulseSoundDevice::connect() {
    failed_ = false;
    timedOut_ = false;
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return "the sound server's client could not start";
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    context_ = pa_context_new(api, "VOXLINE");
    if (context_ == nullptr) return "the sound server's client could not start";
    pa_context_set_state_callback(context_, &PulseSoundDevice::contextChanged, this);
    // No server of our own is started: without the user's, the sound goes through SDL.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return pa_strerror(pa_context_errno(context_));
    // The loop's thread is ours, and signals belong to the program's main thread.
    if (withEverySignalBlocked([this] { return pa_threaded_mainloop_start(loop_); }) < 0)
        return "the sound server's client could not start";
    pa_threaded_mainloop_lock(loop_);
    struct timeval deadline {};
    pa_timeval_add(pa_gettimeofday(&deadline), connectBoundUs);
    pa_time_event* bound = api->time_new(api, &deadline, &PulseSoundDevice::timedOut, this);
    std::string why;
    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context_);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state)) {
            why = pa_strerror(pa_context_errno(context_));
            break;
        }
        if (timedOut_) {
            why = "the sound server does not answer";
            break;
        }
        pa_threaded_mainloop_wait(loop_);
    }
    api->time_free(bound);
    pa_threaded_mainloop_unlock(loop_);
    return why;
}

std::string PulseSoundDevice::openStream() {
    pa_threaded_mainloop_lock(loop_);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timedOut_ = false;
    struct timeval deadline {};
    pa_timeval_add(pa_gettimeofday(&deadline), connectBoundUs);
    pa_time_event* bound = api->time_new(api, &deadline, &PulseSoundDevice::timedOut, this);
    std::string why;
    {
        const pa_sample_spec spec{PA_SAMPLE_S16NE, sampleRate, 1};
        stream_ = pa_stream_new(context_, "speech", &spec, nullptr);
        if (stream_ == nullptr) why = pa_strerror(pa_context_errno(context_));
    }
    if (why.empty()) {
        pa_stream_set_state_callback(stream_, &PulseSoundDevice::streamChanged, this);
        pa_stream_set_write_callback(stream_, &PulseSoundDevice::writable, this);
        const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(targetLatencyUs, spec));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
            why = pa_strerror(pa_context_errno(context_));
    }
    while (why.empty()) {
        const pa_stream_state_t state = pa_stream_get_state(stream_);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) {
            why = pa_strerror(pa_context_errno(context_));
        } else if (timedOut_) {
            why = "the sound server does not answer";
        } else {
            pa_threaded_mainloop_wait(loop_);
        }
    }
    api->time_free(bound);
    pa_threaded_mainloop_unlock(loop_);
    return why;
}

void PulseSoundDevice::restart() {
    // Stopping joins the loop's thread, so it comes first and without the lock held; the rest can
    // then be torn down unlocked, the loop last because the stream and context use its API.
    if (loop_ != nullptr) pa_threaded_mainloop_stop(loop_);
    if (stream_ != nullptr) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_ != nullptr) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    // Cleared last: disconnecting the context reports its end to contextChanged(), which sets the
    // flag.
    failed_ = false;
}

void PulseSoundDevice::contextChanged(pa_context* c, void* self) {
    auto* d = static_cast<PulseSoundDevice*>(self);
    // Good states signal too, because connect() waits for each step towards ready.
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) d->failed_ = true;
    pa_threaded_mainloop_signal(d->loop_, 0);
}

void PulseSoundDevice::streamChanged(pa_stream* s, void* self) {
    auto* d = static_cast<PulseSoundDevice*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) d->failed_ = true;
    pa_threaded_mainloop_signal(d->loop_, 0);
}

void PulseSoundDevice::timedOut(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                void* self) {
    auto* d = static_cast<PulseSoundDevice*>(self);
    d->timedOut_ = true;
    pa_threaded_mainloop_signal(d->loop_, 0);
}

void PulseSoundDevice::soundQueued() {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        const std::size_t room = pa_stream_writable_size(stream_);
        // The size is -1 on error. Callbacks run with this same lock held, so the two threads
        // never write at once.
        if (room != static_cast<std::size_t>(-1) && room > 0) writable(stream_, room, this);
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseSoundDevice::writable(pa_stream* s, std::size_t bytes, void* self) {
    auto* d = static_cast<PulseSoundDevice*>(self);
    // Nothing to play: the stream runs dry rather than being fed silence (see the header).
    if (!d->hasSound_()) {
        d->dry_ = true;
        return;
    }
    if (std::exchange(d->dry_, false)) {
        // What the server takes back of the block it rendered ahead may already have gone to
        // a recording of the sink: the first sound after a dry spell comes behind a short
        // silence, which is all that such a cut can take.
        static const std::int16_t lead[leadSamples] = {};
        if (pa_stream_write(s, lead, sizeof lead, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= std::min(bytes, sizeof lead);
    }
    while (bytes >= sizeof(std::int16_t)) {
        void* at = nullptr;
        std::size_t n = bytes;
        if (pa_stream_begin_write(s, &at, &n) < 0 || at == nullptr) return;
        n -= n % sizeof(std::int16_t);
        if (n == 0) {
            pa_stream_cancel_write(s);
            return;
        }
        d->fill_(static_cast<std::int16_t*>(at), n / sizeof(std::int16_t));
        if (pa_stream_write(s, at, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
        bytes -= n;
    }
    // The last of the sound is written. A stream that ran empty meanwhile (a sound thread held
    // up on a busy machine) waits to be filled to its prebuffer before it plays again, and what
    // is left of a click may be less than that: it is played now, not at the next sound.
    if (!d->hasSound_()) {
        if (pa_operation* o = pa_stream_trigger(s, nullptr, nullptr)) pa_operation_unref(o);
    }
}

}  // namespace voxline::audio
