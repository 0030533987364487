// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rows 16 to 23: the separator with the title, and the phrases of the keys F2 to F8.
#include <string>
#include <string_view>
#include <utility>

#include "core/session.hpp"

namespace voxline {

void drawInstantTalkList(Session& s);
// Where the list shows the phrase of the instant-talk macro keyName: its row and the column after
// "f2 - ". A key the list does not show gets its own row, F2 row 17 to F8 row 23, column 6.
std::pair<int, int> instantLinePlace(const MacroList& macros, const std::string& keyName);
// Writes as much of the text as fits between the cursor and column 80 of its row.
void writeWithinRow(TextScreen& scr, std::string_view text);

}  // namespace voxline
