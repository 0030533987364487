// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Speaking the finished talk line, or showing it in the demonstration mode.
#include <cstddef>

#include "core/session.hpp"

namespace voxline {

// Speaks the talk line at ENTER, or in the demonstration mode shows it between "< " and " >".
void speakTalkLine(Session& s);

// The seconds the demonstration display of a line of this length stays.
int demoWaitFor(std::size_t talkLineLength);

}  // namespace voxline
