// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The configuration screen: the settings box on rows 15 to 25 over the typed text, its keys, the
// colour change and the shell.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Full entry: colours, text window, status line; then the refresh.
Entry enterConfigurationScreen(Session& s);
// Draws the box and the counts and reads keys until one hands control on.
Entry refreshConfigurationScreen(Session& s);

}  // namespace voxline
