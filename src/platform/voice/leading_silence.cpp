// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/leading_silence.hpp"

namespace voxline::voice {

std::size_t leadingSilence(const std::int16_t* samples, std::size_t n) {
    std::size_t i = 0;
    // In int: -32768 has no 16-bit opposite.
    while (i < n && samples[i] < audibleLevel && -static_cast<int>(samples[i]) < audibleLevel) ++i;
    return i;
}

}  // namespace voxline::voice
