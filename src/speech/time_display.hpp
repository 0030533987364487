// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The time of day on the separator row, shown for seven seconds by F9.
#include <string>

#include "core/session.hpp"

namespace voxline {

// The text shown for a time of day: "  1:05 pm ", " 12:30 pm ", " 09:15 am ", "  12:10 am ".
std::string timeText(int hours, int minutes);
// Writes the time at the cursor in the colours in force and waits seven seconds or until a key
// is pressed; the key stays queued.
void showTime(Session& s);
// F9 on the talk screen: the time on row 16 from column 36, then the separator whole again.
// Refused with the bell while a list is shown.
void timeKey(Session& s);

}  // namespace voxline
