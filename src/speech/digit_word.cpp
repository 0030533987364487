#include "speech/digit_word.hpp"

#include <algorithm>
#include <array>

#include "speech/number_words.hpp"

namespace voxline {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isEndMark(char c) {
    return c == '.' || c == '!' || c == '?' || c == '\0';
}

// One number. A number that begins with 0 is a code ("007", a telephone number, the "05" of a
// time) and goes as typed, for the synthesizer to read digit by digit; "0" says zero.
std::string numberForm(std::string digits) {
    if (digits[0] == '0') return digits;
    std::string part1, part2;
    numberToWords(digits, part1, part2);
    return part1 + part2;
}

bool hasLetter(const std::string& w) {
    return std::any_of(w.begin(), w.end(), isLetter);
}

// "1,000" or "12,500,000": one to three digits, then groups of three after commas, with no
// more digits than numberToWords turns into words.
bool isThousandsGrouped(const std::string& w) {
    const std::size_t firstComma = w.find(',');
    if (firstComma == std::string::npos || firstComma == 0 || firstComma > 3 || w[0] == '0')
        return false;
    std::size_t digits = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        const bool commaPlace = i >= firstComma && (i - firstComma) % 4 == 0;
        if (commaPlace ? w[i] != ',' : !isDigit(w[i])) return false;
        if (!commaPlace) ++digits;
    }
    return (w.size() - firstComma) % 4 == 0 && digits <= 9;
}

// A sign that is part of the word and spoken with it: "+", "-", ",", "'", "/".
bool hasKeptSign(const std::string& w) {
    return std::any_of(w.begin(), w.end(), [](char c) { return !isDigit(c) && c != groupBreak; });
}

bool always(const std::string&) {
    return true;
}

std::string asTyped(const std::string& w) {
    return w;
}

std::string asOneNumber(const std::string& w) {
    std::string digits = w;
    std::erase(digits, ',');
    return numberForm(digits);
}

// Each number on its own, one blank between two of them: "12:30" is twelve and thirty.
std::string eachNumber(const std::string& w) {
    std::string spoken;
    std::size_t from = 0;
    while (from < w.size()) {
        const std::size_t end = std::min(w.find(groupBreak, from), w.size());
        if (end > from) {
            if (!spoken.empty()) spoken += ' ';
            spoken += numberForm(w.substr(from, end - from));
        }
        from = end + 1;
    }
    return spoken;
}

struct Rule {
    bool (*applies)(const std::string& word);
    std::string (*spoken)(const std::string& word);
};

// The first row that applies decides.
const std::array<Rule, 4> rules = {{
    // Letters and digits ("mp3", "b12", "2nd", "f2"): as typed, so that the synthesizer says
    // the whole word and a macro or corrected word of that name is found.
    {hasLetter, asTyped},
    // Thousands parted by commas ("1,000"): one number.
    {isThousandsGrouped, asOneNumber},
    // Any other sign that stays in the word ("1+1", "3.5"): as typed.
    {hasKeptSign, asTyped},
    // Digits alone, or parted by signs only shown ("12:30", "3*4"): each number on its own.
    {always, eachNumber},
}};

}  // namespace

std::string spokenDigitWord(const std::string& word) {
    if (std::none_of(word.begin(), word.end(), isDigit)) return word;
    std::size_t end = word.size();
    while (end > 0 && isEndMark(word[end - 1])) --end;
    const std::string body = word.substr(0, end);
    for (const Rule& rule : rules)
        if (rule.applies(body)) return rule.spoken(body) + word.substr(end);
    return word;
}

}  // namespace voxline
