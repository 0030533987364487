// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program run: the dispatcher that calls one entry point after another, inside the one
// error routing.
#include <string>
#include <vector>

#include "core/session.hpp"

namespace voxline {

// Runs the program from its start to its end; returns the exit status. What the user should
// read after the screen is handed back is left in s.exitMessage.
int runVoxline(Session& s, const std::vector<std::string>& args);

}  // namespace voxline
