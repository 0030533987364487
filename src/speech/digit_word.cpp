// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/digit_word.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "speech/number_words.hpp"

namespace voxline {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isEndMark(char c) {
    return c == '.' || c == '!' || c == '?' || c == '\0';
}

// Where a sign goes in the spoken text.
enum class Place {
    Here,          // its word where it stands: "5&6" five and six
    AfterNumber,   // its word after the number that follows it: "$5" five dollars
    BeforeNumber,  // its word only when a number follows: "#1" number one
};

struct SymbolRow {
    char symbol;
    const char* word;
    Place place;
};

// The signs that carry meaning, and what is sent for them. No sign itself reaches the
// synthesizer, which might read it as a command.
constexpr std::array<SymbolRow, 6> symbolTable = {{
    {'%', "percent", Place::Here},
    {'$', "dollars", Place::AfterNumber},
    {'#', "number", Place::BeforeNumber},
    {'&', "and", Place::Here},
    {'@', "at", Place::Here},
    {'+', "plus", Place::Here},
}};

const SymbolRow* symbolRow(char c) {
    for (const SymbolRow& r : symbolTable)
        if (r.symbol == c) return &r;
    return nullptr;
}

// Signs that are shown and never spoken; between two numbers they part them: "12:30", "3*4".
bool isShownOnly(char c) {
    static const std::string signs = "^*()_{}|:\"<~";
    return signs.find(c) != std::string::npos;
}

// One number. A number that begins with 0 is a code ("007", a telephone number) and goes as
// typed, for the synthesizer to read digit by digit; "0" says zero.
std::string numberForm(std::string digits) {
    if (digits[0] == '0') return digits;
    std::string part1, part2;
    numberToWords(digits, part1, part2);
    return part1 + part2;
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

enum class Kind { Number, Symbol, ShownOnly, Other };

struct Token {
    Kind kind;
    std::string text;
};

// Numbers (digits, with a comma or a point between two digits), signs of the table, signs
// only shown, and runs of anything else (letters, "-", "/", "'").
std::vector<Token> tokens(const std::string& w) {
    std::vector<Token> out;
    for (std::size_t i = 0; i < w.size();) {
        const char c = w[i];
        if (isDigit(c)) {
            std::size_t j = i + 1;
            while (j < w.size() && (isDigit(w[j]) || ((w[j] == ',' || w[j] == '.') &&
                                                      j + 1 < w.size() && isDigit(w[j + 1]))))
                ++j;
            out.push_back({Kind::Number, w.substr(i, j - i)});
            i = j;
            continue;
        }
        const Kind k =
            symbolRow(c) ? Kind::Symbol : (isShownOnly(c) ? Kind::ShownOnly : Kind::Other);
        if (k == Kind::Other && !out.empty() && out.back().kind == Kind::Other)
            out.back().text.push_back(c);
        else
            out.push_back({k, std::string(1, c)});
        ++i;
    }
    return out;
}

// A number spoken as words, where it is one: digits alone, or thousands parted by commas.
// Any other number ("3.5", "1,5") and every number of a word with letters goes as typed.
std::string numberText(const std::string& n, bool asWords) {
    if (!asWords) return n;
    if (std::all_of(n.begin(), n.end(), isDigit)) return numberForm(n);
    if (isThousandsGrouped(n)) {
        std::string digits = n;
        std::erase(digits, ',');
        return numberForm(digits);
    }
    return n;
}

// The minutes of a time as people say them: "00" o'clock, "05" oh five, "30" thirty.
struct MinuteRule {
    bool (*applies)(const std::string& mm);
    std::string (*spoken)(const std::string& mm);
};
constexpr std::array<MinuteRule, 3> minuteRules = {{
    {[](const std::string& mm) { return mm == "00"; },
     [](const std::string&) { return std::string("o'clock"); }},
    {[](const std::string& mm) { return mm[0] == '0'; },
     [](const std::string& mm) { return "oh " + numberForm(mm.substr(1)); }},
    {[](const std::string&) { return true; }, [](const std::string& mm) { return numberForm(mm); }},
}};

// "10:05": an hour of one or two digits up to 24, a colon, minutes 00 to 59.
bool isTime(const std::vector<Token>& t) {
    if (t.size() != 3 || t[0].kind != Kind::Number || t[1].text != ":" || t[2].kind != Kind::Number)
        return false;
    const std::string& h = t[0].text;
    const std::string& m = t[2].text;
    if (h.empty() || h.size() > 2 || m.size() != 2) return false;
    if (!std::all_of(h.begin(), h.end(), isDigit) || !std::all_of(m.begin(), m.end(), isDigit))
        return false;
    return std::stoi(h) <= 24 && m[0] <= '5';
}

std::string timeWords(const std::vector<Token>& t) {
    const std::string& mm = t[2].text;
    // "09:05" is nine oh five, as "9:05" is: the hour's leading zero is not said.
    std::string hour = t[0].text;
    if (hour.size() == 2 && hour[0] == '0' && hour[1] != '0') hour.erase(0, 1);
    for (const MinuteRule& r : minuteRules)
        if (r.applies(mm)) return numberForm(hour) + " " + r.spoken(mm);
    return "";
}

// Appends a piece; `parted` puts one blank before it, as between two numbers.
void append(std::string& out, const std::string& piece, bool parted) {
    if (piece.empty()) return;
    if (parted && !out.empty()) out += ' ';
    out += piece;
}

std::string spokenBody(const std::string& body, bool readNumbers) {
    const std::vector<Token> t = tokens(body);
    if (readNumbers && isTime(t)) return timeWords(t);
    const bool hasOther = std::any_of(t.begin(), t.end(), [](const Token& k) {
        return k.kind == Kind::Other ||
               (k.kind == Kind::Number && !std::all_of(k.text.begin(), k.text.end(), isDigit) &&
                !isThousandsGrouped(k.text));
    });
    // Letters and digits ("mp3", "2nd"), or a number with a sign of its own ("1-2", "3.5"):
    // the word as typed, so that the synthesizer says it whole.
    const bool asWords = readNumbers && !hasOther;
    std::string out;
    std::string afterNumber;  // the word of a "$" waiting for its number
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Token& k = t[i];
        const bool numberNext = i + 1 < t.size() && t[i + 1].kind == Kind::Number;
        switch (k.kind) {
            case Kind::Number:
                append(out, numberText(k.text, asWords), !hasOther);
                if (!afterNumber.empty()) {
                    append(out, afterNumber, true);
                    afterNumber.clear();
                }
                break;
            case Kind::Symbol: {
                const SymbolRow& r = *symbolRow(k.text[0]);
                if (r.place == Place::AfterNumber && numberNext) {
                    afterNumber = r.word;
                } else if (r.place != Place::BeforeNumber || numberNext) {
                    // Among letters the word stands apart: "me@home" is me at home.
                    if (hasOther && !out.empty() && out.back() != ' ') out += ' ';
                    append(out, r.word, !hasOther);
                    if (hasOther && i + 1 < t.size()) out += ' ';
                }
                break;
            }
            case Kind::ShownOnly:
                break;
            case Kind::Other:
                append(out, k.text, false);
                break;
        }
    }
    return out;
}

}  // namespace

std::string spokenDigitWord(const std::string& word, bool readNumbers) {
    const bool plain = std::none_of(word.begin(), word.end(), [](char c) {
        return isDigit(c) || symbolRow(c) != nullptr || isShownOnly(c);
    });
    if (plain) return word;
    std::size_t end = word.size();
    while (end > 0 && isEndMark(word[end - 1])) --end;
    return spokenBody(word.substr(0, end), readNumbers) + word.substr(end);
}

}  // namespace voxline
