// SPDX-License-Identifier: GPL-3.0-or-later
// The window's picture: cells painted from the screen model in the console font, only what
// changed, the text-mode cursor, and the layout with integer scaling on any window size.
#include <gtest/gtest.h>

#include <string>

#include "platform/text_screen.hpp"
#include "platform/window/opening_size.hpp"
#include "platform/window/text_painter.hpp"
#include "platform/window/window_layout.hpp"
#include "support/vga_reference.hpp"

namespace voxline::window {
namespace {

using testing::VgaFont;
using testing::vgaPalette;

// The painter with the VGA font; the expected pixels come from the VGA's own glyphs and colours.
class Painter : public ::testing::Test {
  protected:
    Painter() : painter_(PsfFont::load(VgaFont::path)) {}

    // Checks every pixel of a cell against the glyph of code in the two colours; the cursor is
    // the text mode's underline, the cell's two lowest pixel rows.
    void expectCell(int row, int column, std::uint8_t code, int fg, int bg, bool cursor = false) {
        ASSERT_EQ(painter_.cellWidth(), 8);
        ASSERT_EQ(painter_.cellHeight(), 16);
        int wrong = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const bool ink = vga_.ink(code, x, y) || (cursor && y >= 14);
                const std::uint32_t want = 0xFF000000u | vgaPalette[ink ? fg : bg];
                wrong += painter_.pixelAt((column - 1) * 8 + x, (row - 1) * 16 + y) != want;
            }
        }
        EXPECT_EQ(wrong, 0) << "cell " << row << "," << column << " code " << int(code);
    }

    VgaFont vga_;
    TextPainter painter_;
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
    EXPECT_EQ(d.w, 640);
    EXPECT_EQ(d.h, 400);
    expectCell(1, 1, 'A', 14, 1);
    expectCell(1, 2, 205, 14, 1);
    expectCell(1, 3, 186, 14, 1);
    expectCell(25, 80, 1, 0, 7);
    expectCell(12, 40, ' ', 7, 0);  // a code 0 cell shows blank in its colours
}

// Each of the sixteen colours as text and as background, on a glyph with ink and blank pixels.
TEST_F(Painter, EveryColourIsTheVgaColourOfItsNumber) {
    screen_.showCursor(false);
    for (int c = 0; c < 16; ++c) {
        screen_.setColours(c, 15 - c);
        screen_.locate(3, 1 + c);
        screen_.write("\x01");
    }
    painter_.paint(screen_, true);
    for (int c = 0; c < 16; ++c) expectCell(3, 1 + c, 1, c, 15 - c);
}

TEST_F(Painter, OnlyWhatChangedIsPaintedAgain) {
    screen_.showCursor(false);
    painter_.paint(screen_, true);
    EXPECT_TRUE(painter_.paint(screen_, true).empty()) << "nothing changed";
    screen_.locate(10, 20);
    screen_.write("xy");
    const DirtyRect d = painter_.paint(screen_, true);
    EXPECT_EQ(d.x, 19 * 8);
    EXPECT_EQ(d.y, 9 * 16);
    EXPECT_EQ(d.w, 2 * 8);
    EXPECT_EQ(d.h, 16);
    expectCell(10, 20, 'x', 7, 0);
    expectCell(10, 21, 'y', 7, 0);
    painter_.invalidate();
    EXPECT_EQ(painter_.paint(screen_, true).w, 640);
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
    EXPECT_EQ(d.y, 4 * 16) << "both the old and the new place are painted";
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
        {1344, 864, 0, 0, true, 1280, 800, 32, 32},              // 2x fills 1280 of 1344
        {1280, 1024, 0, 0, true, 1280, 800, 0, 112},             // the width binds: 2x fills it
        {1366, 768, 0, 0, false, 1228, 768, 69, 0},              // 1x would fill 400 of 768
        {1920, 1080, 0, 0, false, 1728, 1080, 96, 0},            // 2x would fill 800 of 1080
        {1024, 768, 0, 0, false, 1024, 640, 0, 64},              // 1.6 times
        {3 * 640, 2 * 400, 0, 0, true, 1280, 800, 320, 0},       // wide: bars at the sides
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

// The window opens as large as 90% of the work area allows, 16 pixels of border around the
// text; a whole multiple where it covers 80% of the side that binds, never below 1x.
TEST(WindowOpening, TheWindowOpensAsLargeAsTheWorkAreaAllows) {
    const struct {
        int areaW, areaH;
        int w, h;
    } cases[] = {
        {1366, 768, 1054 + 32, 659 + 32},    // 659 = 768 * 0.9 - 32 binds; 1x would cover 61%
        {1920, 1080, 1280 + 32, 800 + 32},   // 2x covers 800 of the 940 that fit
        {1600, 1200, 1280 + 32, 800 + 32},   // 2x covers 1280 of the 1408 that fit
        {3840, 2160, 2560 + 32, 1600 + 32},  // 4x covers 1600 of the 1912 that fit
        {800, 600, 640 + 32, 400 + 32},      // 1x covers 640 of the 688 that fit
        {640, 480, 640 + 32, 400 + 32},      // too small for 1x: 1x all the same
        {0, 0, 640 + 32, 400 + 32},          // no work area known
    };
    for (const auto& c : cases) {
        const WindowSize s = openingSizeFor(c.areaW, c.areaH, 640, 400, 16);
        const std::string at = std::to_string(c.areaW) + "x" + std::to_string(c.areaH);
        EXPECT_EQ(s.w, c.w) << at;
        EXPECT_EQ(s.h, c.h) << at;
    }
}

}  // namespace
}  // namespace voxline::window
