// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints the TextScreen model into a pixel frame with a console font: only the cells that
// changed, and the underline cursor of the PC's text mode.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/text_screen.hpp"
#include "platform/window/psf_font.hpp"

namespace voxline::window {

// The sixteen text colours of the VGA as 0xRRGGBB.
std::uint32_t vgaColour(int colour);

struct DirtyRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w == 0 || h == 0; }
};

class TextPainter {
  public:
    explicit TextPainter(PsfFont font);

    int cellWidth() const { return font_.width(); }
    int cellHeight() const { return font_.height(); }
    int width() const { return cellWidth() * TextScreen::columns; }
    int height() const { return cellHeight() * TextScreen::rows; }
    // The frame, width() by height() pixels as 0xAARRGGBB, rows top to bottom.
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixelAt(int x, int y) const { return pixels_[y * width() + x]; }
    // Codes the font cannot show; they are painted blank.
    const std::vector<int>& missingCodes() const { return glyphs_.missing; }

    // Brings the frame up to the screen; cursorLit is the blink phase. Returns the part of the
    // frame that changed, empty when nothing did.
    DirtyRect paint(const TextScreen& screen, bool cursorLit);
    // Forgets what the frame shows, so that the next paint draws every cell.
    void invalidate() { full_ = true; }

  private:
    void paintCell(int row, int column, const Cell& c, bool withCursor);

    PsfFont font_;
    Cp437Glyphs glyphs_;
    std::vector<std::uint32_t> pixels_;
    std::array<Cell, TextScreen::rows * TextScreen::columns> shown_{};
    bool full_ = true;
    int cursorRow_ = 0, cursorColumn_ = 0;  // where a cursor is painted; 0: none
};

}  // namespace voxline::window
