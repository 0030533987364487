// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/suggestion_slots.hpp"

#include <algorithm>

namespace voxline {

// Merges in two passes: words still ranked are put back at their old index first, then newcomers
// fill the gaps from the left.
std::vector<std::string> keepSlots(const std::vector<std::string>& shown,
                                   const std::vector<std::string>& ranked) {
    const auto among = [](const std::vector<std::string>& words, const std::string& w) {
        return std::find(words.begin(), words.end(), w) != words.end();
    };
    // The larger size leaves room for each newcomer, as long as neither list repeats a word.
    std::vector<std::string> slots(std::max(shown.size(), ranked.size()));
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!shown[i].empty() && among(ranked, shown[i])) slots[i] = shown[i];
    auto freeSlot = slots.begin();
    for (const std::string& w : ranked) {
        if (among(shown, w)) continue;
        // Shown a, b, c with ranked d, c, a gives a, d, c.
        freeSlot = std::find(freeSlot, slots.end(), std::string());
        *freeSlot = w;
    }
    while (!slots.empty() && slots.back().empty()) slots.pop_back();
    return slots;
}

}  // namespace voxline
