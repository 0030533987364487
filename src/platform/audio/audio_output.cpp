#include "platform/audio/audio_output.hpp"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/signal_free_thread.hpp"

namespace voxline::audio {

namespace {

// 512 samples are 23 ms: short enough for an onset well under a listener's notice, long
// enough that a loaded machine does not starve the device.
constexpr Uint16 deviceBufferSamples = 512;

std::atomic<bool> anyLeftBehind{false};

}  // namespace

AudioOutput::AudioOutput() : ring_(voiceCapacity) {}

bool AudioOutput::deviceLeftBehind() {
    return anyLeftBehind.load();
}

AudioOutput::~AudioOutput() {
    closeDevice();
    // Quitting the sound system would wait for a device left behind.
    if (systemUp_ && !leftBehind_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string AudioOutput::open() {
    if (device_ != 0) return {};
    if (!systemUp_) {
        // The terminal layer answers the signals; the sound system must not take them over.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            failure_ = SDL_GetError();
            if (failure_.empty()) failure_ = "the sound system could not start";
            return failure_;
        }
        systemUp_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = deviceBufferSamples;
    want.callback = &AudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for a device that wants another format, and the
    // voice and the tones are generated at this rate only.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        failure_ = SDL_GetError();
        if (failure_.empty()) failure_ = "no sound device";
        return failure_;
    }
    failure_.clear();
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

bool AudioOutput::lost() const {
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

std::string AudioOutput::reopen() {
    closeDevice();
    {
        // Tones queued while the device was gone belong to keys long past.
        std::lock_guard<std::mutex> hold(lock_);
        tones_.clear();
    }
    if (leftBehind_) {
        failure_ = "the sound device did not close within 1 second";
        return failure_;
    }
    // A sound server that was restarted is only found again by a fresh start of the sound
    // system: its old connection stays dead.
    if (systemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    systemUp_ = false;
    return open();
}

void AudioOutput::closeDevice() {
    if (device_ == 0) return;
    const SDL_AudioDeviceID device = std::exchange(device_, 0);
    // Paused, the device calls back no more, whatever becomes of its thread; the pause waits
    // only for a callback under way, which holds our lock for a copy.
    SDL_PauseAudioDevice(device, 1);
    // The close waits for the device's thread, which a stalled driver can hold in a write for
    // ever: it runs on a thread of its own, and is waited for closeBound at most.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    try {
        startSignalFreeThread([device, closed] {
            SDL_CloseAudioDevice(device);
            closed->set_value();
        }).detach();
    } catch (const std::system_error&) {
        leftBehind_ = anyLeftBehind = true;
        return;
    }
    if (done.wait_for(closeBound) != std::future_status::ready) leftBehind_ = anyLeftBehind = true;
}

void AudioOutput::playTone(int hz, std::int64_t samples) {
    std::lock_guard<std::mutex> hold(lock_);
    tones_.add({hz, samples});
}

std::size_t AudioOutput::playVoice(const std::int16_t* samples, std::size_t n) {
    std::lock_guard<std::mutex> hold(lock_);
    const std::size_t take = std::min(n, ring_.size() - ringSize_);
    for (std::size_t i = 0; i < take; ++i)
        ring_[(ringStart_ + ringSize_ + i) % ring_.size()] = samples[i];
    ringSize_ += take;
    return take;
}

std::size_t AudioOutput::voiceQueued() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ringSize_;
}

std::chrono::steady_clock::time_point AudioOutput::lastVoiceOnset() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(onsetNs_.load(std::memory_order_acquire)));
}

void AudioOutput::callback(void* self, Uint8* stream, int length) {
    static_cast<AudioOutput*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                          static_cast<std::size_t>(length) / 2);
}

void AudioOutput::fill(std::int16_t* out, std::size_t n) {
    std::memset(out, 0, n * sizeof *out);
    bool onset = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const std::size_t take = std::min(n, ringSize_);
        for (std::size_t i = 0; i < take; ++i) {
            out[i] = ring_[(ringStart_ + i) % ring_.size()];
            if (!voiceSounding_ && out[i] != 0) voiceSounding_ = onset = true;
        }
        ringStart_ = (ringStart_ + take) % ring_.size();
        ringSize_ -= take;
        if (ringSize_ == 0) voiceSounding_ = false;
        tones_.mixInto(out, n);
    }
    if (onset) {
        onsetNs_.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count(),
                       std::memory_order_release);
    }
    played_.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace voxline::audio
