// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/sdl_sound_device.hpp"

#include <atomic>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/audio/sound_format.hpp"
#include "platform/signal_free_thread.hpp"

namespace voxline::audio {

namespace {
std::atomic<bool> anyLeftBehind{false};
}  // namespace

bool SdlSoundDevice::deviceLeftBehind() { return anyLeftBehind.load(); }

SdlSoundDevice::~SdlSoundDevice() { restart(); }

std::string SdlSoundDevice::resume() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (device_ != 0) return {};
    }
    if (leftBehind_) return "the sound device did not close within 1 second";
    if (!systemUp_) {
        // The terminal layer answers the signals; the sound system must not take them over.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            const std::string why = SDL_GetError();
            return why.empty() ? "the sound system could not start" : why;
        }
        systemUp_ = true;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = periodSamples;
    want.callback = &SdlSoundDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts for a device that wants another format, and the
    // voice and the tones are generated at this rate only.
    const SDL_AudioDeviceID d = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d == 0) {
        const std::string why = SDL_GetError();
        // Without a device the sound system goes: its ALSA driver keeps a thread that looks
        // for new devices ten times a second. The next try starts it afresh.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        systemUp_ = false;
        return why.empty() ? "no sound device" : why;
    }
    SDL_PauseAudioDevice(d, 0);
    std::lock_guard<std::mutex> hold(lock_);
    device_ = d;
    return {};
}

void SdlSoundDevice::suspend() {
    SDL_AudioDeviceID d = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        d = device_;
        device_ = 0;
    }
    if (d == 0) return;
    // Paused, the device calls back no more, whatever becomes of its thread; the pause waits
    // only for a callback under way, which holds the output's lock for a copy.
    SDL_PauseAudioDevice(d, 1);
    // The close waits for the device's thread, which a stalled driver can hold in a write for
    // ever: it runs on a thread of its own, and is waited for closeBound at most.
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    try {
        startSignalFreeThread([d, closed] {
            SDL_CloseAudioDevice(d);
            SDL_TLSCleanup();
            closed->set_value();
        }).detach();
    } catch (const std::system_error&) {
        leftBehind_ = anyLeftBehind = true;
        return;
    }
    if (done.wait_for(closeBound) != std::future_status::ready) leftBehind_ = anyLeftBehind = true;
}

bool SdlSoundDevice::lost() const {
    std::lock_guard<std::mutex> hold(lock_);
    return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

void SdlSoundDevice::restart() {
    suspend();
    // A sound server that was restarted is only found again by a fresh start of the sound
    // system: its old connection stays dead.
    // Quitting the sound system would wait for a device left behind.
    if (systemUp_ && !leftBehind_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!leftBehind_) systemUp_ = false;
}

void SdlSoundDevice::callback(void* self, Uint8* stream, int length) {
    static_cast<SdlSoundDevice*>(self)->fill_(reinterpret_cast<std::int16_t*>(stream),
                                              static_cast<std::size_t>(length) / 2);
}

}  // namespace voxline::audio
