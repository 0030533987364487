// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key_traps.hpp"

#include "core/key_reading.hpp"

namespace voxline {

void armMenuKeyTraps(Session& s) {
    Keyboard& kb = s.io.keyboard;
    // readMenuKey calls this after every poll, which arms Caps Lock again after toggleCapsLock has
    // switched its trap off.
    for (Trap t : {Trap::Ctrl, Trap::LeftShift, Trap::RightShift, Trap::Alt})
        kb.armTrap(t, TrapHandler::RefuseKey, true);
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
}

// With no shift pending but Caps Lock on, neither line applies and capitalsOn keeps its value.
void updateCapitals(Session& s) {
    ShiftState& sh = s.shift;
    if (sh.shiftNext == 0 && sh.capsLockOn == 0) sh.capitalsOn = 0;
    if (sh.shiftNext == 1) sh.capitalsOn = 1;
}

void oneShotShift(Session& s, Trap trap) {
    tones::keyClick(s);
    waitKeyRelease(s);
    s.io.keyboard.setTrapOn(trap, false);
    s.shift.shiftNext = 1;
    // Saved before the next line overwrites it with 1, so the earlier value is not lost.
    s.shift.capitaliseBeforeShift = s.talk.capitaliseNext;
    s.talk.capitaliseNext = 1;
    updateCapitals(s);
}

void toggleCapsLock(Session& s) {
    tones::keyClick(s);
    ShiftState& sh = s.shift;
    if (sh.capsLockOn == 0) {
        sh.capitalsOn = 1;
        sh.capsLockOn = 1;
    } else {
        sh.capitalsOn = 0;
        sh.capsLockOn = 0;
    }
    waitKeyRelease(s);
    s.io.keyboard.setTrapOn(Trap::CapsLock, false);
}

void refuseKey(Session& s) {
    s.io.speaker.beep();
    waitKeyRelease(s);
}

// Without an entry the outcome is NextPass, and TalkLoop merely fills the field.
TrapResult goOnAt(std::optional<Entry> entry) {
    if (entry) return {TrapOutcome::GoToEntry, *entry};
    return {TrapOutcome::NextPass, Entry::TalkLoop};
}

void serviceMenuTraps(Session& s) {
    // Empties the whole trap queue before returning; any handler other than ToggleCapsLock is
    // answered with a refusal.
    while (auto ev = s.io.keyboard.takeTrap()) {
        if (ev->handler == TrapHandler::ToggleCapsLock) {
            toggleCapsLock(s);
        } else {
            refuseKey(s);
        }
    }
}

}  // namespace voxline
