// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's size when it opens: as large as the desktop's work area allows, so that the text
// is big from the start and not only after F11 or maximising.
namespace voxline::window {

struct WindowSize {
    int w = 0, h = 0;
};

// A tenth of the work area's width and height is left for the window's frame and title.
constexpr int openingRoomPercent = 90;

// The opening size of the window (inside its frame) on a work area of areaW x areaH pixels,
// for a text area of frameW x frameH with border pixels on each side: the largest size of the
// text area's shape that fits, taken down to a whole multiple of the font where that covers
// at least wholeCover of it (sharp glyphs), and never below the text area at its own size.
WindowSize openingSizeFor(int areaW, int areaH, int frameW, int frameH, int border);

}  // namespace voxline::window
