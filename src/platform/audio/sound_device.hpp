// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A way to the sound hardware, as the sound output drives it from its steward thread. The
// device pulls its samples from the given fill function on a thread of its own; it is quiet
// (no thread of it wakes) while suspended.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace voxline::audio {

using FillSamples = std::function<void(std::int16_t* out, std::size_t n)>;

class SoundDevice {
  public:
    virtual ~SoundDevice() = default;
    // Makes the device pull samples again; the empty text on success, otherwise the reason.
    virtual std::string resume() = 0;
    // Stops pulling samples so that nothing wakes; may block for some tens of milliseconds.
    virtual void suspend() = 0;
    // The device stopped on its own (the sound server went away or was restarted).
    virtual bool lost() const = 0;
    // Lets go of everything, the sound system included, so that the next resume() finds a
    // restarted sound server.
    virtual void restart() = 0;
    // New samples wait while the device runs: a device that pulls only when it is asked can
    // hand them on at once.
    virtual void soundQueued() {}
};

}  // namespace voxline::audio
