// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/console_style.hpp"

#include "platform/cp437.hpp"

namespace voxline::console {

namespace {

// The plain characters that stand in for the line and block glyphs, by code range.
struct Stand {
    std::uint8_t first, last;
    char with;
};
constexpr Stand stands[] = {
    {176, 178, '#'},  // shades
    {179, 179, '|'}, {180, 185, '+'}, {186, 186, '|'}, {187, 195, '+'}, {196, 196, '-'},
    {197, 204, '+'}, {205, 205, '='}, {206, 218, '+'}, {219, 223, '#'},  // blocks
    {254, 254, '#'},
};

bool has(const std::optional<std::unordered_set<char32_t>>& font, char32_t cp) {
    return !font || font->count(cp) != 0;
}

}  // namespace

std::uint8_t consoleColours(int fg, int bg) {
    fg &= 15;
    bg &= 15;
    int drawnFg = fg;
    const int drawnBg = bg & 7;
    if (drawnFg == drawnBg && fg != bg) drawnFg ^= 8;
    return static_cast<std::uint8_t>(drawnFg | drawnBg << 4);
}

std::uint8_t consoleGlyph(std::uint8_t code,
                          const std::optional<std::unordered_set<char32_t>>& font) {
    if (code == 0 || has(font, terminal::Cp437::codePoint(code))) return code;
    char with = '?';
    for (const Stand& s : stands)
        if (code >= s.first && code <= s.last) with = s.with;
    // A font without even the plain character keeps the code: the console shows what it can.
    return has(font, static_cast<char32_t>(with)) ? static_cast<std::uint8_t>(with) : code;
}

terminal::ConsoleStyle consoleStyle(const std::optional<std::unordered_set<char32_t>>& font) {
    terminal::ConsoleStyle style;
    for (int pair = 0; pair < 256; ++pair)
        style.colours[pair] = consoleColours(pair & 15, pair >> 4);
    for (int code = 0; code < 256; ++code)
        style.glyphs[code] = consoleGlyph(static_cast<std::uint8_t>(code), font);
    return style;
}

}  // namespace voxline::console
