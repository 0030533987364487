// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The macro menu: adding, changing and deleting macros in the middle of a sentence, with a sound
// check, in the lower rows of the talk screen.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Draws the menu and runs its prompts until the menu is left; returns where the program goes on.
Entry openMacroMenu(Session& s);

}  // namespace voxline
