// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The talk screen's two entries and its key loop.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Full entry: feedback, colours, status line, lower area, memo bar, cursor.
Entry enterTalkScreen(Session& s);
// Entry that keeps feedback and colours: lower area, memo bar, cursor.
Entry resumeTalkScreen(Session& s);
// The rest of the resume with the lower area as it is: memo bar, talk window, cursor.
Entry resumeTalkScreenBelowLists(Session& s);
// Shows on row 25 the note of a sound device that answered since the last look, once.
void showLateNotice(Session& s);
// The key loop; runs until a key hands control to another screen.
Entry runTalkLoop(Session& s);

}  // namespace voxline
