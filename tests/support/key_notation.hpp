// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keys as a test writes them: "t<space>ts.<enter><f10>". A plain character is that key pressed
// and let go; <name> is a named key; <name:down>, <name:up> and <name:repeat> are single events
// (also for characters, as <a:down>); <s-a>, <c-a>, <a-a> carry Shift, Ctrl or Alt; <pause:N> lets
// N milliseconds pass (<pause:3s> for seconds); <lt> is the "<" key.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_event.hpp"

namespace voxline::testing {

// One step of a script: the events of one key stroke, or a pause.
struct Stroke {
    std::vector<KeyEvent> events;
    int pauseMs = 0;
    std::function<void()> probe;  // run when the script reaches this point, to look at the screen
};

// Throws std::invalid_argument on an unknown name.
std::vector<Stroke> parseKeys(std::string_view notation);

// The notation of one pollKey text, for messages: "\r" gives "<enter>".
std::string keyName(const std::string& key);

}  // namespace voxline::testing
