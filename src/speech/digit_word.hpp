// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a typed word is spoken when it is no macro and no corrected word: its numbers in number
// words, its times as people say them, its signs that carry meaning in words.
#include <string>

namespace voxline {

// The text the word is spoken as. A word without digits and without signs comes back
// unchanged; the end marks (".", "!", "?" and the blank marker) at its end stay at its end.
// With readNumbers false the numbers go as typed (the signs still become words).
std::string spokenDigitWord(const std::string& word, bool readNumbers = true);

}  // namespace voxline
