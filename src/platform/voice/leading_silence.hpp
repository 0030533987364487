// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The near-silence an engine puts before the first sound of an utterance: it would only be
// heard as delay after ENTER. Only the lead is measured; the pauses inside an utterance stay.
#include <cstddef>
#include <cstdint>

namespace voxline::voice {

// The quietest sample a listener counts as sound: -50 dBFS, 32767 * 10^(-50/20) = 103.6.
constexpr int audibleLevel = 104;

// How many of the n samples come before the first audible one (n when none is).
std::size_t leadingSilence(const std::int16_t* samples, std::size_t n);

}  // namespace voxline::voice
