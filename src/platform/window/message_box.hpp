// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A message of the program shown in a box of the desktop's, for a start from the desktop's menu
// that fails before any window of the program's own is open: such a start has no terminal, and
// what it writes to stderr is never seen.
#include <string>

namespace voxline::window {

// Shows text in a box titled "VOXLINE" with one button, and returns once it is dismissed.
// False where no box can be shown (no display).
bool showMessageBox(const std::string& text);

}  // namespace voxline::window
