// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound device through SDL (ALSA, or SDL's dummy and disk drivers). SDL's audio thread
// wakes once a period for as long as the device is open, paused or not, so suspending closes
// the device and resuming opens it again.
#include <SDL.h>

#include <chrono>
#include <mutex>

#include "platform/audio/sound_device.hpp"

namespace voxline::audio {

class SdlSoundDevice : public SoundDevice {
  public:
    // 128 samples are 5.8 ms at 22,050 Hz: the wait for the next period stays well below the
    // few milliseconds a listener would notice before the first syllable.
    static constexpr Uint16 periodSamples = 128;

    // The longest a close of the device may take; a device that does not let go in this time
    // (a sound server or driver that stalls) is left behind until the process ends.
    static constexpr std::chrono::seconds closeBound{1};
    // True once a device of this process was left behind.
    static bool deviceLeftBehind();

    explicit SdlSoundDevice(FillSamples fill) : fill_(std::move(fill)) {}
    ~SdlSoundDevice() override;
    std::string resume() override;
    void suspend() override;
    bool lost() const override;
    void restart() override;

  private:
    static void callback(void* self, Uint8* stream, int length);

    FillSamples fill_;
    bool systemUp_ = false;
    bool leftBehind_ = false;  // a device did not close in time; the sound system stays up
    mutable std::mutex lock_;  // guards device_ against lost() while it is closed
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace voxline::audio
