// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which slot of the suggestion bar, and so which key, each suggestion takes.
#include <string>
#include <vector>

namespace voxline {

// The suggestions for the bar in slot order. A word of ranked that the bar shows already keeps
// its slot, so that a word that stays after a key neither moves under the user's eyes nor
// changes its key; the other words of ranked take the free slots in rank order. A slot left
// without a word is "", save at the end, where none is kept. ranked holds no more words than
// the bar has slots, and none twice.
std::vector<std::string> keepSlots(const std::vector<std::string>& shown,
                                   const std::vector<std::string>& ranked);

}  // namespace voxline
