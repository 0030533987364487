// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound output on SDL's disk driver: everything the device is handed is written to a file,
// at the pace of a real device, so that a test reads back the exact samples.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {

class DiskAudio {
  public:
    DiskAudio()
        : driver_("SDL_AUDIODRIVER", "disk"),
          file_("SDL_DISKAUDIOFILE", (dir_.path() / "sound.raw").string()) {}
    const std::filesystem::path& file() const { return path_; }
    // The 16-bit samples written so far.
    std::vector<std::int16_t> samples() const;

  private:
    TempDir dir_;
    std::filesystem::path path_ = dir_.path() / "sound.raw";
    ScopedEnv driver_, file_;
};

// A square wave of hz for ticks clock ticks at 22,050 samples a second, written out from its
// definition: high for the first half of every cycle, starting at the top, at amplitude.
std::vector<std::int16_t> squareWave(int hz, double ticks, std::int16_t amplitude);

// The samples that are not silence, in order. A square wave never passes through zero, so
// the gaps that a device's buffers put between tones fall out.
std::vector<std::int16_t> sounding(const std::vector<std::int16_t>& all);

// True when needle stands in haystack as one unbroken run.
bool contains(const std::vector<std::int16_t>& haystack, const std::vector<std::int16_t>& needle);

// Waits up to bound for done() to hold, looking every 10 ms; true when it did.
bool eventually(const std::function<bool()>& done,
                std::chrono::milliseconds bound = std::chrono::seconds(30));

}  // namespace voxline::testing
