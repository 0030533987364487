// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Digits typed in a word, rewritten into number words that leave the units as digits.
#include <string>

namespace voxline {

// Turns the digits into the number text part1 + part2 and empties digits. Ten digits or more
// are left as they are.
void numberToWords(std::string& digits, std::string& part1, std::string& part2);
// The words for one group of tens and units; may empty the units and change the tens.
void tensToWords(std::string& units, std::string& tens, std::string& word);

}  // namespace voxline
