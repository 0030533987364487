// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help frame on rows 15 to 25 and its page loop.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Opens the help at the page that fits helpContext; ends in the configuration screen on F2,
// otherwise in the screen helpContext names.
Entry showHelp(Session& s);

// What ended the page loop.
constexpr int helpExitConfiguration = 0;  // F2
constexpr int helpExitReturn = 1;         // ESC

// Shows the pages and reads keys until ESC or F2; returns helpExit.
int helpPageLoop(Session& s);

}  // namespace voxline
