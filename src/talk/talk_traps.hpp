// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The talk screen's traps: arming them by hand and by the lists on display, and running them.
#include "core/key_traps.hpp"
#include "core/session.hpp"

namespace voxline {

// Arms the five traps for the talk screen, by hand and by the lists on display.
void armTalkKeyTraps(Session& s);
// Runs the handlers of the traps that fired before the next key; called at the top of a pass.
TrapResult serviceTalkTraps(Session& s);

}  // namespace voxline
