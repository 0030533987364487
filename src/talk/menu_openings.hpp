// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ways from the talk screen into the two menus: the talk screen makes room for the menu and
// hands over by its entry point.
#include <optional>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Alt alone (left hand) or INS (right hand) on the talk screen: opens the menu with the letters
// typed so far, or refuses with the beep when nothing is typed (nothing: the talk loop goes on).
std::optional<Entry> openMacroMenuFromTalk(Session& s);
// TAB on the talk screen, once its key table let it through: shows the Quiet mode's message,
// or opens the menu. Nothing: the talk loop goes on with its next pass.
std::optional<Entry> openWordMenuFromTalk(Session& s);

}  // namespace voxline
