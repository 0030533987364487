// The window's picture: cells painted from the screen model in the console font, only what
// changed, the text-mode cursor, and the layout with integer scaling on any window size.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_screen.hpp"
#include "platform/window/text_painter.hpp"
#include "platform/window/window_layout.hpp"

namespace voxline::window {
namespace {

class Painter : public ::testing::Test {
  protected:
    Painter() : font_(loadConsoleFont()), painter_(font_), glyphs_(mapCp437(font_)) {}

    // Checks every pixel of a cell against the glyph of code in the two colours.
    void expectCell(int row, int column, std::uint8_t code, int fg, int bg, bool cursor = false) {
        const int w = font_.width(), h = font_.height();
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool ink = font_.pixel(glyphs_.glyph[code], x, y) ||
                                 (cursor && y >= h - std::max(2, h / 8));
                const std::uint32_t want = 0xFF000000u | vgaColour(ink ? fg : bg);
                wrong += painter_.pixelAt((column - 1) * w + x, (row - 1) * h + y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "cell " << row << "," << column << " code " << int(code);
    }

    PsfFont font_;
    TextPainter painter_;
    Cp437Glyphs glyphs_;
    TextScreen screen_;
};

TEST_F(Painter, CellsShowTheirGlyphsInTheirColours) {
    screen_.setColours(14, 1);
    screen_.locate(1, 1);
    screen_.write("A\xCD\xBA");
    screen_.setColours(0, 7);
    screen_.locate(25, 80);
    screen_.write("\x01");
    screen_.showCursor(false);
    const DirtyRect d = painter_.paint(screen_, true);
    EXPECT_EQ(d.w, painter_.width());
    EXPECT_EQ(d.h, painter_.height());
    expectCell(1, 1, 'A', 14, 1);
    expectCell(1, 2, 205, 14, 1);
    expectCell(1, 3, 186, 14, 1);
    expectCell(25, 80, 1, 0, 7);
    expectCell(12, 40, ' ', 7, 0);  // a code 0 cell shows blank in its colours
}

TEST_F(Painter, OnlyWhatChangedIsPaintedAgain) {
    screen_.showCursor(false);
    painter_.paint(screen_, true);
    EXPECT_TRUE(painter_.paint(screen_, true).empty()) << "nothing changed";
    screen_.locate(10, 20);
    screen_.write("xy");
    const DirtyRect d = painter_.paint(screen_, true);
    EXPECT_EQ(d.x, 19 * painter_.cellWidth());
    EXPECT_EQ(d.y, 9 * painter_.cellHeight());
    EXPECT_EQ(d.w, 2 * painter_.cellWidth());
    EXPECT_EQ(d.h, painter_.cellHeight());
    expectCell(10, 20, 'x', 7, 0);
    expectCell(10, 21, 'y', 7, 0);
    painter_.invalidate();
    EXPECT_EQ(painter_.paint(screen_, true).w, painter_.width());
}

TEST_F(Painter, TheCursorIsAnUnderlineThatBlinksAndFollows) {
    screen_.locate(5, 5);
    screen_.write("k");  // the cursor is now at 5,6
    painter_.paint(screen_, true);
    expectCell(5, 6, ' ', 7, 0, true);
    expectCell(5, 5, 'k', 7, 0);
    painter_.paint(screen_, false);  // the blink's dark phase
    expectCell(5, 6, ' ', 7, 0, false);
    painter_.paint(screen_, true);
    screen_.locate(7, 1);
    const DirtyRect d = painter_.paint(screen_, true);
    expectCell(5, 6, ' ', 7, 0, false);
    expectCell(7, 1, ' ', 7, 0, true);
    EXPECT_EQ(d.y, 4 * painter_.cellHeight()) << "both the old and the new place are painted";
    screen_.showCursor(false);
    painter_.paint(screen_, true);
    expectCell(7, 1, ' ', 7, 0, false);
}

// The text takes the largest size that fits; a whole multiple when it fills at least 80% of
// the side that binds, and the border is whatever is left.
TEST(WindowLayout, TheTextIsAsLargeAsFitsAndSharpAtWholeMultiples) {
    const int fw = 640, fh = 400;
    const struct {
        int outW, outH, maxW, maxH;
        bool whole;
        int w, h, x, y;
    } cases[] = {
        {640, 400, 0, 0, true, 640, 400, 0, 0},
        {1280, 800, 0, 0, true, 1280, 800, 0, 0},
        {1344, 864, 0, 0, true, 1280, 800, 32, 32},        // 2x fills 1280 of 1344
        {1280, 1024, 0, 0, true, 1280, 800, 0, 112},       // the width binds: 2x fills it
        {1366, 768, 0, 0, false, 1228, 768, 69, 0},        // 1x would fill 400 of 768
        {1920, 1080, 0, 0, false, 1728, 1080, 96, 0},      // 2x would fill 800 of 1080
        {1024, 768, 0, 0, false, 1024, 640, 0, 64},        // 1.6 times
        {3 * 640, 2 * 400, 0, 0, true, 1280, 800, 320, 0},  // wide: bars at the sides
        {1, 1, 0, 0, true, fw, fh, (1 - fw) / 2, (1 - fh) / 2},  // shows the middle
        {0, 0, 0, 0, true, fw, fh, -fw / 2, -fh / 2},
        // A renderer that holds 2048 x 2048 at most: 3x is the most it is asked for.
        {32767, 32767, 2048, 2048, true, 1920, 1200, (32767 - 1920) / 2, (32767 - 1200) / 2},
    };
    for (const auto& c : cases) {
        const WindowLayout l = layoutFor(c.outW, c.outH, fw, fh, c.maxW, c.maxH);
        const std::string at = std::to_string(c.outW) + "x" + std::to_string(c.outH);
        EXPECT_EQ(l.whole, c.whole) << at;
        EXPECT_EQ(l.w, c.w) << at;
        EXPECT_EQ(l.h, c.h) << at;
        EXPECT_EQ(l.x, c.x) << at;
        EXPECT_EQ(l.y, c.y) << at;
        if (c.whole) {
            EXPECT_EQ(l.w, fw * l.scale) << at;
        }
        // What is drawn before the smoothing stays within the renderer's limit.
        if (c.maxW > 0) {
            EXPECT_LE(fw * l.scale, c.maxW) << at;
            EXPECT_LE(fh * l.scale, c.maxH) << at;
        }
    }
}

}  // namespace
}  // namespace voxline::window
