// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/text_painter.hpp"

#include <algorithm>

namespace voxline::window {

// Draws text cells into a pixel frame in memory and reports the rectangle that changed, so that
// the caller need upload only that part. The paint method compares each cell with its copy in
// shown_ and with the place of the last painted cursor, and has paintCell redraw those that
// differ. Colours wrap to the sixteen of the palette and are made opaque. The members font_,
// glyphs_ and pixels_ must stay declared in this order, since the later two are built from the
// first.
std::uint32_t vgaColour(int colour) {
    static constexpr std::array<std::uint32_t, 16> palette = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    return palette[static_cast<std::size_t>(colour) & 15];
}

TextPainter::TextPainter(PsfFont font)
    : font_(std::move(font)),
      glyphs_(mapCp437(font_)),
      pixels_(static_cast<std::size_t>(width()) * static_cast<std::size_t>(height()), 0) {}

void TextPainter::paintCell(int row, int column, const Cell& c, bool withCursor) {
    const int w = cellWidth(), h = cellHeight();
    const std::uint32_t fg = 0xFF000000u | vgaColour(c.fg), bg = 0xFF000000u | vgaColour(c.bg);
    const int glyph = glyphs_.glyph[c.ch];
    // The cursor of the text mode: the two bottom scan lines in the cell's text colour.
    const int cursorFrom = withCursor ? h - std::max(2, h / 8) : h;
    std::uint32_t* base = pixels_.data() + static_cast<std::size_t>((row - 1) * h) * width() +
                          static_cast<std::size_t>((column - 1) * w);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* line = base + static_cast<std::size_t>(y) * width();
        for (int x = 0; x < w; ++x)
            line[x] = (y >= cursorFrom || font_.pixel(glyph, x, y)) ? fg : bg;
    }
}

DirtyRect TextPainter::paint(const TextScreen& screen, bool cursorLit) {
    // An inside-out box, so the first marked cell sets all four sides. Rows count from 1, so
    // bottom stays 0 only when nothing was marked.
    int top = TextScreen::rows + 1, bottom = 0, left = TextScreen::columns + 1, right = 0;
    auto mark = [&](int r, int c) {
        top = std::min(top, r);
        bottom = std::max(bottom, r);
        left = std::min(left, c);
        right = std::max(right, c);
    };
    int curRow = 0, curColumn = 0;
    if (cursorLit && screen.cursorVisible()) {
        curRow = screen.cursorRow();
        curColumn = screen.cursorColumn();
    }
    for (int r = 1; r <= TextScreen::rows; ++r) {
        for (int c = 1; c <= TextScreen::columns; ++c) {
            const Cell& cell = screen.cell(r, c);
            Cell& shown = shown_[static_cast<std::size_t>((r - 1) * TextScreen::columns + c - 1)];
            const bool cursorHere = (r == curRow && c == curColumn);
            // A cursor that moves or blinks off thus repaints the cell it leaves, even if its text
            // is unchanged; row 0 matches no cell.
            const bool cursorWas = (r == cursorRow_ && c == cursorColumn_);
            if (!full_ && shown == cell && cursorHere == cursorWas) continue;
            paintCell(r, c, cell, cursorHere);
            shown = cell;
            mark(r, c);
        }
    }
    full_ = false;
    cursorRow_ = curRow;
    cursorColumn_ = curColumn;
    if (bottom == 0) return {};
    // With 8 by 16 glyphs, changes at row 2, column 3 and row 4, column 10 give x 16, y 16, width
    // 64 and height 48.
    return {(left - 1) * cellWidth(), (top - 1) * cellHeight(), (right - left + 1) * cellWidth(),
            (bottom - top + 1) * cellHeight()};
}

}  // namespace voxline::window
