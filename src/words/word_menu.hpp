// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The corrected-words menu: adding, changing and deleting a word with the phonetic spelling the
// synthesizer says right, with a sound check.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Draws the menu and runs its prompts until it is left; returns where the program goes on.
Entry openWordMenu(Session& s);

}  // namespace voxline
