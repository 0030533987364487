// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/number_words.hpp"

namespace voxline {

// Spells a number of up to nine digits in groups of three, joining the hundreds, tens and units of
// each. numberToWords splits the digits into places and hands each tens and units pair to
// tensToWords, which writes the tens word and, for 11 to 19, also changes the pair itself. The
// joining relies on the changed pairs: 1234 becomes "1 thousand 2 hundred  and thirty 4".
void tensToWords(std::string& units, std::string& tens, std::string& word) {
    word.clear();
    const char t = tens.empty() ? 0 : tens[0];
    if (t >= '6' && t <= '9') word = tens + "t";
    if (t == '5') word = "fifty ";
    if (t == '4') word = tens + "t";
    if (t == '3') word = "thirty ";
    if (t == '2') word = "twenty ";
    if (tens != "1") return;
    const char u = units.empty() ? 0 : units[0];
    if (u >= '6' && u <= '9') {
        // The units digit moves into tens, so that the caller does not write it again after the
        // word, yet the pair still counts as filled: 116000 keeps its " and ".
        word = units + " teen ";
        tens = units;
        units.clear();
    } else if (u == '5') {
        word = " fifteen ";
        tens = units;
        units.clear();
    } else if (u == '4') {
        word = " fourteen ";
        tens = units;
        units.clear();
    } else if (u == '3') {
        word = " thirteen ";
        tens = units;
        units.clear();
    } else if (u == '2') {
        word = " twelve ";
        tens = units;
        units.clear();
    } else if (u == '1') {
        word = " eleven ";
        tens.clear();
        units.clear();
    } else if (u == 0) {
        word = " ten ";
    }
}

void numberToWords(std::string& digits, std::string& part1, std::string& part2) {
    const std::size_t len = digits.size();
    if (len >= 10) {
        part1 = digits;
        part2.clear();
        digits.clear();
        return;
    }
    // d[1] units ... d[9] hundred-millions; a "0" or a position beyond the number is empty.
    std::string d[10];
    // Counted from the right, so d[i] is the same decimal place at every length; len is at most 9
    // here, the last index of d.
    for (std::size_t i = 1; i <= len; ++i) {
        char c = digits[len - i];
        if (c != '0') d[i] = std::string(1, c);
    }
    const std::string hundredA = d[3].empty() ? "" : " hundred ";
    // Decided before tensToWords runs, because eleven empties both strings and 11000 would lose
    // its " thousand ".
    const std::string thousand = (d[4].empty() && d[5].empty() && d[6].empty()) ? "" : " thousand ";
    const std::string hundredB = d[6].empty() ? "" : " hundred ";
    const std::string million = (d[7].empty() && d[8].empty() && d[9].empty()) ? "" : " million ";
    const std::string hundredC = d[9].empty() ? "" : " hundred ";
    std::string andA = " and ", andB = " and ", andC = " and ";
    std::string t1, t2, t3;
    tensToWords(d[1], d[2], t1);
    tensToWords(d[4], d[5], t2);
    tensToWords(d[7], d[8], t3);
    // Tested on the digits themselves: for 111, d[1] and d[2] are empty by now, yet the " and "
    // must stay.
    if (len >= 2 && digits.compare(len - 2, 2, "00") == 0) andA.clear();
    if (d[5].empty() && d[4].empty()) andB.clear();
    if (d[8].empty() && d[7].empty()) andC.clear();
    if (len <= 2) andA.clear();
    if (len <= 5) andB.clear();
    if (len == 7 && d[6].empty()) andB.clear();
    if (len <= 8) andC.clear();
    part1 = d[9] + hundredC + andC + t3 + d[7] + million + d[6] + hundredB + andB;
    part2 = t2 + d[4] + thousand + d[3] + hundredA + andA + t1 + d[1];
    digits.clear();
}

}  // namespace voxline
