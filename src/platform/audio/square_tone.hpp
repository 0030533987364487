// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tone generator: a square wave from a phase accumulator, tone after tone in order.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace voxline::audio {

struct ToneRequest {
    int hz = 0;
    std::int64_t samples = 0;
};

// Samples of a square wave. The phase counts in units of 1/sampleRate of a cycle, so that
// sample n of a tone is exactly high when (n * hz mod sampleRate) < sampleRate / 2: no
// rounding drift however long the tone.
class SquareTone {
  public:
    static constexpr std::int16_t amplitude = 6'000;

    // Queues a tone after those already queued; false when the queue is full (the tone is
    // dropped: a click that cannot be heard in time is of no use later).
    bool add(const ToneRequest& t);
    // Adds the next n samples of the queued tones to out (silence where none is queued),
    // saturating at the 16-bit limits.
    void mixInto(std::int16_t* out, std::size_t n);
    bool idle() const { return queue_.empty(); }
    void clear();

    static constexpr std::size_t maxQueued = 256;

  private:
    std::deque<ToneRequest> queue_;
    std::int64_t done_ = 0;   // samples of the front tone already given
    std::int64_t phase_ = 0;  // (done_ * hz) mod sampleRate
};

}  // namespace voxline::audio
