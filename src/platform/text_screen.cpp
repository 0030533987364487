// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_screen.hpp"

#include <algorithm>

namespace voxline {

// Keeps the screen's cells, cursor, window and colours, and counts changes for a renderer. Text
// runs from write through putGlyph, which first calls lineEnd when a wrap is pending; lineEnd
// scrolls when the cursor is on the window's bottom row. Changed cells stamp their row, while
// version_ also moves for the cursor and border. Setting colours or the window leaves both counts
// alone, as nothing already on the screen changes.
TextScreen::TextScreen() {
    cells_.fill(Cell{0, 7, 0});
}

void TextScreen::setColours(int fg, int bg) {
    // Only the low four bits count, so 17 becomes 1.
    fg_ = fg & 15;
    bg_ = bg & 15;
}

void TextScreen::setBorder(int colour) {
    if (border_ != (colour & 15)) ++version_;
    border_ = colour & 15;
}

void TextScreen::setWindow(int top, int bottom) {
    top = std::clamp(top, 1, rows);
    bottom = std::clamp(bottom, 1, rows);
    if (bottom < top) std::swap(top, bottom);
    top_ = top;
    bottom_ = bottom;
}

void TextScreen::blankRows(int first, int last) {
    for (int r = first; r <= last; ++r) {
        for (int c = 1; c <= columns; ++c)
            cells_[index(r, c)] =
                Cell{0, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
        rowChanged(r);
    }
    ++version_;
}

void TextScreen::clearWindow() {
    blankRows(top_, bottom_);
    locate(top_, 1);
}

void TextScreen::clearScreen() {
    blankRows(1, rows);
    locate(1, 1);
}

void TextScreen::locate(int row, int column) {
    row_ = std::clamp(row, 1, rows);
    column_ = std::clamp(column, 1, columns);
    wrapPending_ = false;
    ++version_;
}

void TextScreen::showCursor(bool visible) {
    if (cursorVisible_ != visible) ++version_;
    cursorVisible_ = visible;
}

void TextScreen::scrollWindow() {
    if (bottom_ > top_) {
        // The target starts before the source, so a forward copy is right although they overlap:
        // in a window of rows 5 to 8, rows 6 to 8 move to 5 to 7, then row 8 is blanked.
        std::copy(cells_.begin() + index(top_ + 1, 1), cells_.begin() + index(bottom_, 1) + columns,
                  cells_.begin() + index(top_, 1));
        for (int r = top_; r < bottom_; ++r) rowChanged(r);
    }
    blankRows(bottom_, bottom_);
}

void TextScreen::lineEnd() {
    wrapPending_ = false;
    // A cursor that locate put below the window never scrolls it: it moves down and stays on row
    // 25 once there.
    if (row_ == bottom_) {
        scrollWindow();
    } else if (row_ < rows) {
        ++row_;
    }
    column_ = 1;
    ++version_;
}

void TextScreen::putGlyph(std::uint8_t ch) {
    if (wrapPending_) lineEnd();
    cells_[index(row_, column_)] =
        Cell{ch, static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
    rowChanged(row_);
    if (column_ < columns) {
        ++column_;
    } else {
        // The column stays at 80, so filling the bottom row does not scroll yet, and a lineEnd
        // that follows moves one row, not two.
        wrapPending_ = true;
    }
}

void TextScreen::write(std::string_view text) {
    for (char c : text) putGlyph(static_cast<std::uint8_t>(c));
    ++version_;
}

void TextScreen::restore(const TextScreen& earlier, int first, int last) {
    for (int r = std::max(first, 1); r <= std::min(last, rows); ++r)
        for (int c = 1; c <= columns; ++c)
            if (!(cells_[index(r, c)] == earlier.cells_[index(r, c)])) {
                cells_[index(r, c)] = earlier.cells_[index(r, c)];
                // Stamped from this screen's own count, not copied from earlier, so that stamps
                // never go backwards for a renderer.
                rowChanged(r);
            }
    fg_ = earlier.fg_;
    bg_ = earlier.bg_;
    top_ = earlier.top_;
    bottom_ = earlier.bottom_;
    row_ = earlier.row_;
    column_ = earlier.column_;
    wrapPending_ = earlier.wrapPending_;
    cursorVisible_ = earlier.cursorVisible_;
    ++version_;
}

std::string TextScreen::rowText(int row) const {
    std::string out;
    out.reserve(columns);
    for (int c = 1; c <= columns; ++c) {
        std::uint8_t ch = cells_[index(row, c)].ch;
        out.push_back(ch == 0 ? ' ' : static_cast<char>(ch));
    }
    return out;
}

}  // namespace voxline
