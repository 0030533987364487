// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Brings a terminal from the frame it shows to the current TextScreen: only the cells that
// changed, in 16 colours, centred on a larger terminal with the border colour around it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text_screen.hpp"

namespace voxline::terminal {

// How a Linux console differs from a terminal emulator: its SGR 30-37 keep the brightness an
// earlier SGR 90-97 gave, so every colour change names its intensity; it shows 8 background
// colours; and its font may lack some glyphs. The tables say what each cell is drawn with.
struct ConsoleStyle {
    // The colour pair drawn for each pair of the screen, indexed by fg | bg << 4, the same way.
    std::array<std::uint8_t, 256> colours{};
    // The code page 437 code drawn for each code of the screen.
    std::array<std::uint8_t, 256> glyphs{};
};

class TerminalRenderer {
  public:
    // Draws for a Linux console from now on.
    void setConsoleStyle(const ConsoleStyle& style);
    // The terminal's size in rows and columns; the next update draws everything.
    void resize(int rows, int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // True when the terminal cannot hold the 80x25 screen; a message is shown instead.
    bool tooSmall() const { return rows_ < TextScreen::rows || columns_ < TextScreen::columns; }
    // Forgets what the terminal shows, so that the next update draws everything.
    void invalidate();
    // The bytes that bring the terminal up to date with screen; empty when nothing changed.
    std::string update(const TextScreen& screen);

  private:
    void drawMessage(std::string& out);
    void paintBorder(std::string& out, int colour);
    void drawCells(std::string& out, const TextScreen& screen, bool all);
    void moveTo(std::string& out, int row, int column);
    void setColours(std::string& out, int fg, int bg);
    void putGlyph(std::string& out, std::uint8_t ch);
    int top() const { return (rows_ - TextScreen::rows) / 2; }
    int left() const { return (columns_ - TextScreen::columns) / 2; }

    int rows_ = TextScreen::rows;
    int columns_ = TextScreen::columns;
    bool full_ = true;
    bool messageShown_ = false;
    std::array<Cell, TextScreen::rows * TextScreen::columns> shown_{};
    int border_ = -1;             // -1: unknown
    int fg_ = -1, bg_ = -1;       // the colours the terminal writes in; -1: unknown
    int row_ = -1, column_ = -1;  // where the terminal's cursor is; -1: unknown
    int cursorShown_ = -1;        // 1 shown, 0 hidden, -1 unknown
    std::optional<ConsoleStyle> console_;
    bool jumped_ = false;         // the cursor was moved while cells were drawn
    // The screen last drawn and its count of cell changes then: only rows stamped later are
    // compared with what the terminal shows.
    const TextScreen* drawnFrom_ = nullptr;
    std::uint64_t drawnChanges_ = 0;
};

// The text shown in place of the screen on a terminal of this size.
std::string tooSmallMessage(int rows, int columns);

}  // namespace voxline::terminal
