// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The end of a typed word: what it stands for, what is spoken for it and what is written.
#include "core/session.hpp"

namespace voxline {

// Looks the word up (macros, then corrected words, then both again without a final "s"),
// appends its spoken and written pieces to the line texts, and speaks the line when ENTER
// ended the word. Ends back in the talk loop.
void finishWord(Session& s);

// Index of the first macro whose key equals the word in capitals, or -1.
int findMacro(const MacroList& macros, const std::string& word);
// Index of the first corrected word equal to the word in capitals, or -1.
int findExceptionWord(const ExceptionList& words, const std::string& word);

}  // namespace voxline
