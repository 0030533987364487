// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cutting the bytes a synthesizer receives into utterances, as a synthesizer does: each ends at
// a carriage return; bytes that never end are taken as they are once they fill maxUnended.
#include <cstddef>
#include <string>
#include <string_view>

namespace voxline {

// Calls take(utterance) for every utterance completed by bytes, keeping the rest in unended;
// stops and returns false as soon as take does.
template <typename Take>
bool frameUtterances(std::string& unended, std::string_view bytes, std::size_t maxUnended,
                     Take&& take) {
    for (const char c : bytes) {
        if (c == '\r' || unended.size() >= maxUnended) {
            std::string utterance = std::move(unended);
            unended.clear();
            if (!take(std::move(utterance))) return false;
            if (c == '\r') continue;
        }
        unended += c;
    }
    return true;
}

}  // namespace voxline
