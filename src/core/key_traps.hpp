// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shift-state keys pressed alone: the handlers every screen shares, and the menus' traps.
#include <optional>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// What the loop does after a trap's handler ran.
enum class TrapOutcome { CarryOn, NextPass, GoToEntry };

struct TrapResult {
    TrapOutcome outcome = TrapOutcome::CarryOn;
    Entry entry = Entry::TalkLoop;
};

// A handler that either opens another screen or sends the talk loop to its next pass.
TrapResult goOnAt(std::optional<Entry> entry);

// Arms the traps for the menus: Shift, Ctrl and Alt refused, Caps Lock toggles.
void armMenuKeyTraps(Session& s);
// The menus' service: their handlers only beep or toggle Caps Lock.
void serviceMenuTraps(Session& s);

void oneShotShift(Session& s, Trap trap);
void toggleCapsLock(Session& s);
void refuseKey(Session& s);
// capitalsOn follows the one-shot shift and the program's Caps Lock.
void updateCapitals(Session& s);

}  // namespace voxline
