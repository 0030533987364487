// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The model of the 80x25 colour text screen. Screens draw only through it; front-ends render it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace voxline {

struct Cell {
    std::uint8_t ch = 0;  // code page 437 code; 0 shows as a blank
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool operator==(const Cell&) const = default;
};

class TextScreen {
  public:
    static constexpr int rows = 25;
    static constexpr int columns = 80;

    TextScreen();

    void setColours(int fg, int bg);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    void setBorder(int colour);
    int border() const { return border_; }

    // The text window is a band of full-width rows; line ends scroll inside it.
    void setWindow(int top, int bottom);
    int windowTop() const { return top_; }
    int windowBottom() const { return bottom_; }
    // Blanks the window in the current colours and puts the cursor at its top left.
    void clearWindow();
    // Blanks all 25 rows in the current colours; the cursor goes to row 1, column 1.
    void clearScreen();

    // Rows and columns count from 1; values outside the screen are clamped.
    void locate(int row, int column);
    void showCursor(bool visible);
    bool cursorVisible() const { return cursorVisible_; }
    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    // A glyph was written at column 80 and the next one goes to the next row first.
    bool wrapPending() const { return wrapPending_; }

    // Writes each byte as a glyph at the cursor. A glyph written at column 80 leaves a wrap
    // pending; the next glyph wraps first.
    void write(std::string_view text);
    // Column 1 of the next row; on the bottom row of the window the window scrolls.
    void lineEnd();

    // Makes rows first to last, the cursor, the window and the colours what they are in
    // earlier; only the cells that differ count as changed, as if they had been written.
    void restore(const TextScreen& earlier, int first, int last);

    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    // The row's glyph codes, code 0 shown as a blank.
    std::string rowText(int row) const;
    // Counts every change, so that a renderer can tell when there is nothing to draw.
    std::uint64_t version() const { return version_; }
    // Counts every change of a cell; a row's stamp is the count when one of its cells last
    // changed, so that a renderer looks only at the rows changed since it last drew.
    std::uint64_t cellChanges() const { return cellChanges_; }
    std::uint64_t rowStamp(int row) const { return rowStamps_[row - 1]; }

  private:
    static int index(int row, int column) { return (row - 1) * columns + (column - 1); }
    void putGlyph(std::uint8_t ch);
    void blankRows(int first, int last);
    void scrollWindow();
    void rowChanged(int row) { rowStamps_[row - 1] = ++cellChanges_; }

    std::array<Cell, rows * columns> cells_{};
    int fg_ = 7, bg_ = 0, border_ = 0;
    int top_ = 1, bottom_ = rows;
    int row_ = 1, column_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    std::uint64_t version_ = 0;
    std::uint64_t cellChanges_ = 0;
    std::array<std::uint64_t, rows> rowStamps_{};
};

}  // namespace voxline
