// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The corrected-words list: Ctrl alone after one typed letter shows in the talk area every
// corrected word that begins with it, with its phonetic spelling.
#include "core/key_traps.hpp"
#include "core/session.hpp"

namespace voxline {

// The Ctrl trap's handler: shows the list, or removes it when it is shown.
TrapResult toggleWordList(Session& s);
// Lists the matching words in rows 1 to 23; with more than fit, the last 22 stay on rows 1 to 22.
void showWordList(Session& s);
// Clears rows 1 to 23, draws the instant-talk list again and leaves the talk window rows 1 to
// 15 with the cursor at row 1, column 1; a line the list covered is drawn again where it was.
void clearTalkArea(Session& s);
// ESC on the talk screen while the list is shown: the list goes, and the line with it.
void escapeWordList(Session& s);

}  // namespace voxline
