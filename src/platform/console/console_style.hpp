// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the screen is drawn with on a Linux console: its colours and its glyphs.
//
// Colours: the console shows 16 foreground colours but only 8 background colours, since the
// eighth bit of its cell attribute is blink. Blink is kept, and a bright background (8 to 15)
// is drawn as its dim partner (the colour number minus 8). Where that would give the text the
// colour of its background, the text takes the other intensity, so that no text that could be
// read on the PC disappears. The three colour schemes use dim backgrounds only and are drawn
// exactly.
//
// Glyphs: the console's font may lack some glyphs of code page 437; those are drawn with the
// nearest plain character (lines as "-", "=" and "|", corners and crossings as "+", shades and
// blocks as "#", anything else as "?").
#include <optional>
#include <unordered_set>

#include "platform/terminal/terminal_renderer.hpp"

namespace voxline::console {

// The colour pair drawn for a pair of the screen: fg in the low four bits, bg in the high.
std::uint8_t consoleColours(int fg, int bg);

// The code drawn for a code of the screen with a font that has these characters (nothing:
// every glyph is taken to be there).
std::uint8_t consoleGlyph(std::uint8_t code,
                          const std::optional<std::unordered_set<char32_t>>& font);

terminal::ConsoleStyle consoleStyle(const std::optional<std::unordered_set<char32_t>>& font);

}  // namespace voxline::console
