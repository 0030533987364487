// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F3 on the configuration screen: the user's command interpreter, and back.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Runs the command interpreter on a cleared screen and comes back to the configuration screen
// with the talk area empty. A shell that could not start, or was killed, is reported first.
Entry shellToDos(Session& s);

}  // namespace voxline
