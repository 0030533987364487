// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ioctls of a Linux virtual console that the console front-end needs: its keyboard mode,
// its keymap, the characters its font can show, and the PC speaker.
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/console/console_keymap.hpp"

namespace voxline::console {

// The keyboard mode (K_RAW, K_XLATE, K_MEDIUMRAW, K_UNICODE, K_OFF), or nothing when fd is no
// virtual console.
std::optional<int> keyboardMode(int fd);
bool setKeyboardMode(int fd, int mode);
// The console's own device, /dev/ttyN, for the console behind fd (which may be /dev/tty);
// empty when it cannot be told.
std::string consoleDevice(int fd);
// The plain, Shift, AltGr and AltGr+Shift tables for every key code. Read before the keyboard
// leaves its own mode: a Unicode keysym reads as a hole in any mode but the Unicode one.
ConsoleKeymap readKeymap(int fd);
// The Unicode characters the console's font has a glyph for; nothing when it cannot be told.
std::optional<std::unordered_set<char32_t>> fontCharacters(int fd);
// Sounds the PC speaker at hz for ms, or stops it (hz 0). The kernel ends the tone itself.
void speakerTone(int fd, int hz, int ms);

}  // namespace voxline::console
