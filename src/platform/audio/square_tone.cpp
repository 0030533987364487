// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/square_tone.hpp"

#include <algorithm>

#include "platform/audio/sound_format.hpp"

namespace voxline::audio {

bool SquareTone::add(const ToneRequest& t) {
    if (t.samples <= 0 || t.hz <= 0) return true;
    if (queue_.size() >= maxQueued) return false;
    // Above half the sample rate a square wave cannot be represented; such a tone is silent.
    queue_.push_back({std::min(t.hz, sampleRate / 2), t.samples});
    return true;
}

void SquareTone::mixInto(std::int16_t* out, std::size_t n) {
    std::size_t i = 0;
    while (i < n && !queue_.empty()) {
        const ToneRequest& t = queue_.front();
        const std::int64_t left = t.samples - done_;
        const std::size_t run = static_cast<std::size_t>(
            std::min<std::int64_t>(left, static_cast<std::int64_t>(n - i)));
        for (std::size_t k = 0; k < run; ++k, ++i) {
            const int v = 2 * phase_ < sampleRate ? amplitude : -amplitude;
            out[i] = static_cast<std::int16_t>(std::clamp(out[i] + v, -32'768, 32'767));
            phase_ += t.hz;
            if (phase_ >= sampleRate) phase_ -= sampleRate;
        }
        done_ += static_cast<std::int64_t>(run);
        if (done_ >= t.samples) {
            queue_.pop_front();
            done_ = 0;
            phase_ = 0;  // every tone starts at the top of its wave
        }
    }
}

void SquareTone::clear() {
    queue_.clear();
    done_ = 0;
    phase_ = 0;
}

}  // namespace voxline::audio
