// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the text area goes in a window of any size: as large as fits with its shape kept,
// centred, with the border colour in what is left over. A whole multiple of the font's pixels
// stays square and sharp, and is taken whenever it fills most of the window; a window where
// the largest whole multiple would leave the text small gets a non-whole size, drawn from the
// next whole multiple up and smoothed down.
namespace voxline::window {

struct WindowLayout {
    // The whole multiple the font's pixels are drawn at; the text area is that size when
    // whole is true, and smoothed down from it to w x h otherwise.
    int scale = 1;
    bool whole = true;
    int x = 0, y = 0, w = 0, h = 0;  // the text area inside the window, in window pixels
};

// A whole multiple is taken when it covers at least this share of the window's width or
// height, whichever binds: the text stays sharp and the border at most a tenth of each side.
constexpr double wholeCover = 0.8;

// The layout for a window of outW x outH pixels and a text area of frameW x frameH, whose
// multiples are drawn no larger than maxW x maxH (the renderer's largest texture; 0: no
// limit). A window too small for the text area shows its middle at its own size.
WindowLayout layoutFor(int outW, int outH, int frameW, int frameH, int maxW = 0, int maxH = 0);

}  // namespace voxline::window
