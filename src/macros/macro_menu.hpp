#pragma once
// The macro menu: adding, changing and deleting macros in the middle of a sentence, with a sound
// check, in the lower rows of the talk screen.
#include <optional>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Alt alone (left hand) or INS (right hand) on the talk screen: opens the menu with the letters
// typed so far, or refuses with the beep when nothing is typed (nothing: the talk loop goes on).
std::optional<Entry> openMacroMenuFromTalk(Session& s);
// Draws the menu and runs its prompts until the menu is left; returns where the program goes on.
Entry openMacroMenu(Session& s);

}  // namespace voxline
