// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a keysym of the console's keymap means to this program: a character in code page 437,
// an extended key (code 0 and the PC scan code), one of the shift-state keys, or nothing.
// Tables, no I/O.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_event.hpp"

namespace voxline::console {

// The key text of a keysym; the keypad's keys depend on Num Lock. Empty: no key of this
// program (a console switch, a dead key, a character code page 437 lacks).
std::string keyOfKeysym(std::uint16_t keysym, bool numLock);

// The shift-state key a keysym stands for. Left and right come from the key code where the
// keymap names only the kind (plain Shift on both Shift keys, as most keymaps have it).
std::optional<ShiftKey> shiftKeyOfKeysym(std::uint16_t keysym, int keyCode);

// True for the AltGr keysym, whose key picks the AltGr tables for the keys pressed with it.
bool isAltGr(std::uint16_t keysym);

}  // namespace voxline::console
