#pragma once
// How a word that holds digits is spoken: its numbers in number words, or the word as typed.
#include <string>

namespace voxline {

// Stands, in a word given to spokenDigitWord, for a sign that is only shown on the screen and
// parts two numbers: the ":" of "12:30", the "*" of "3*4".
inline constexpr char groupBreak = ' ';

// The text the word is spoken as. A word without digits comes back unchanged; the end marks
// (".", "!", "?" and the blank marker) at its end stay at its end.
std::string spokenDigitWord(const std::string& word);

}  // namespace voxline
