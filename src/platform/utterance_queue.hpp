// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bounds every speech link keeps on the utterances it has queued for its synthesizer.
#include <cstddef>

namespace voxline {

// A queue holds at most this many utterances, and this many bytes of them in all.
inline constexpr std::size_t maxQueuedUtterances = 256;
inline constexpr std::size_t maxQueuedUtteranceBytes = 256 * 1024;

// Whether a queue that holds `count` utterances of `bytes` in all takes one more of `size`:
// within both bounds, or, beyond them, when nothing else is waiting (`nothingElse`), so that one
// utterance larger than the bytes bound is still spoken.
inline bool queueTakes(std::size_t count, std::size_t bytes, std::size_t size, bool nothingElse) {
    return nothingElse || (count < maxQueuedUtterances && bytes + size <= maxQueuedUtteranceBytes);
}

}  // namespace voxline
