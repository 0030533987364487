// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The talk line under a list or a screen that covers it for a while: kept when the cover comes,
// drawn again where it was when the cover goes, so that the user sees what will be said.
#include "core/session.hpp"

namespace voxline {

// Keeps rows 1 to `row` of the talk area, the talk cursor at `row`, `column` and the word being
// typed, unless a line is kept already (a cover over a cover keeps the line under both).
void keepCoveredLine(Session& s, int row, int column);
// Draws the kept rows again in the talk colours (the rows below them stay as they are), puts the
// word and the cursor back and forgets what was kept; no list is shown over the talk area
// afterwards. False when nothing was kept.
bool giveBackCoveredLine(Session& s);

}  // namespace voxline
