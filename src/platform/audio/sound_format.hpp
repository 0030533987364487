// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one format of the sound output: 16-bit signed mono at the voice's own rate, and the
// clock ticks that tone lengths are given in.
#include <cmath>
#include <cstdint>

namespace voxline::audio {

constexpr int sampleRate = 22'050;
constexpr double ticksPerSecond = 18.2;

// The number of samples a tone of this many clock ticks lasts, rounded to the nearest sample.
inline std::int64_t samplesForTicks(double ticks) {
    if (!(ticks > 0)) return 0;
    return std::llround(ticks * sampleRate / ticksPerSecond);
}

}  // namespace voxline::audio
