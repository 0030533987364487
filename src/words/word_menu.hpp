#pragma once
// The corrected-words menu: adding, changing and deleting a word with the phonetic spelling the
// synthesizer says right, with a sound check.
#include <optional>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// TAB on the talk screen, once its key table let it through: shows the Quiet mode's message,
// or opens the menu. Nothing: the talk loop goes on with its next pass.
std::optional<Entry> openWordMenuFromTalk(Session& s);
// Draws the menu and runs its prompts until it is left; returns where the program goes on.
Entry openWordMenu(Session& s);

}  // namespace voxline
