// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The meaning of one complete escape sequence from the keyboard: which key, which event.
#include <optional>
#include <string_view>

#include "platform/key_event.hpp"

namespace voxline::terminal::keyseq {

// A CSI sequence without a private marker: params as sent ("1;5:3"), final the last byte.
// Nothing when the sequence names no key the program knows.
std::optional<KeyEvent> csiKey(std::string_view params, char final);
// An SS3 sequence (ESC O): params holds an old-style modifier digit, if any.
std::optional<KeyEvent> ss3Key(std::string_view params, char final);
// The Linux console's function keys, ESC [ [ A to E.
std::optional<KeyEvent> linuxConsoleKey(char final);
// A key of the kitty keyboard protocol, by its key code, with modifier field and event type.
std::optional<KeyEvent> kittyKey(long code, int modifierField, int eventType);

}  // namespace voxline::terminal::keyseq
