// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The glyphs of code page 437 in Unicode, both ways: screen cells out to a UTF-8 terminal, and
// typed UTF-8 characters back to the codes the program keeps.
#include <cstdint>
#include <optional>
#include <string_view>

namespace voxline::terminal {

class Cp437 {
  public:
    // The Unicode character a code shows as; code 0 shows as a blank.
    static char32_t codePoint(std::uint8_t code);
    // The same character encoded in UTF-8, ready to write to the terminal.
    static std::string_view utf8(std::uint8_t code);
    // The code whose glyph is this character, if code page 437 has it. Code 0 is never given.
    static std::optional<std::uint8_t> fromCodePoint(char32_t cp);
};

// Appends the UTF-8 encoding of cp to out.
void appendUtf8(std::string& out, char32_t cp);

}  // namespace voxline::terminal
