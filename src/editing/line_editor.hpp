// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character-level editing of the talk line: the common tail of the key handlers, word wrap,
// BACKSPACE and ESC.
#include <string>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Adds the key, as the handler left it, to the word; wraps the word, starts a new line, and
// ends the word at a sentence mark or a blank marker. A digit or a sign uses up the capital due
// for the next character, unless `keepsCapital` (a shifted sign, whose shift promised it).
void addKeyToWord(Session& s, std::string key, bool keepsCapital = false);
void backspaceKey(Session& s);
// ESC: clears the text area and the line; with the recall list shown it removes the list.
Entry escapeKey(Session& s);
// Forgets the word being typed; its letters stay on the screen.
void dropWord(TalkState& t);
// Moves the cursor over the blank that follows a sentence mark.
void stepOverBlank(TextScreen& scr);
// Closes the line as if it had been spoken, keeping its texts for a repeat, and forgets the
// word being typed; used when the program comes back from a failure of the link.
void closeLineKeepingTexts(Session& s);
// The cursor to column 1 of the next row of the talk window, scrolling at its bottom.
void nextTalkRow(Session& s);

}  // namespace voxline
