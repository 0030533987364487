// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/spoken_text.hpp"

#include <array>
#include <cstdint>

#include "platform/cp437.hpp"

namespace voxline::voice {

namespace {

constexpr std::array<const char*, 10> tensWords = {"",      "ten",   "twenty",  "thirty", "forty",
                                                   "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<const char*, 10> teenWords = {
    "", "", "", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<const char*, 10> unitWords = {"zero", "one", "two",   "three", "four",
                                                   "five", "six", "seven", "eight", "nine"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordChar(char c) {
    return isDigit(c) || isLetter(c);
}
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when text holds word at pos, case aside, and no letter or digit follows it.
bool wordAt(std::string_view text, std::size_t pos, std::string_view word) {
    if (pos + word.size() > text.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[pos + i]) != word[i]) return false;
    return pos + word.size() == text.size() || !isWordChar(text[pos + word.size()]);
}

// Blanks for NUL and the other control codes; everything else as it is.
std::string blanked(std::string_view utterance) {
    std::string out(utterance);
    for (char& c : out) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 32 || code == 127) c = ' ';
    }
    return out;
}

// "4t" -> "forty", "7 teen" -> "seventeen": the forms a lone digit stands in, which a speech
// engine would otherwise read as "four tee" and "seven teen".
std::string digitForms(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool alone = isDigit(c) && (i == 0 || !isWordChar(text[i - 1]));
        const int d = c - '0';
        if (alone && d >= 2 && i + 1 < text.size() && text[i + 1] == 't' &&
            (i + 2 == text.size() || !isLetter(text[i + 2]))) {
            out += tensWords[d];
            i += 2;
        } else if (alone && d >= 3 && wordAt(text, i + 1, " teen")) {
            out += teenWords[d];
            i += 6;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The tens word that ends just before pos, if any: "forty" in "forty 5".
bool tensWordEndsAt(std::string_view text, std::size_t end) {
    for (int d = 2; d <= 9; ++d) {
        const std::string_view w = tensWords[d];
        if (end < w.size()) continue;
        const std::size_t start = end - w.size();
        if ((start == 0 || !isWordChar(text[start - 1])) && wordAt(text, start, w) &&
            (end == text.size() || !isLetter(text[end])))
            return true;
    }
    return false;
}

// "forty 5" and "forty5" -> "forty-five", as the number is written and said.
std::string joinedTens(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool lone =
            (i == 0 || !isDigit(text[i - 1])) && (i + 1 == text.size() || !isWordChar(text[i + 1]));
        if (lone && c >= '1' && c <= '9') {
            std::size_t end = out.size();
            while (end > 0 && out[end - 1] == ' ') --end;
            if (tensWordEndsAt(out, end)) {
                out.resize(end);
                out += '-';
                out += unitWords[c - '0'];
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Code page 437 letters beyond ASCII (accents, the pound sign) as UTF-8.
std::string utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < 128)
            out += c;
        else
            out += terminal::Cp437::utf8(code);
    }
    return out;
}

}  // namespace

std::string spokenText(std::string_view utterance) {
    return utf8(joinedTens(digitForms(blanked(utterance))));
}

}  // namespace voxline::voice
