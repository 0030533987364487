#pragma once
// Where the text area goes in a window of any size: scaled by a whole number so that every
// glyph pixel stays square and sharp, centred, with the border colour all around.
namespace voxline::window {

struct WindowLayout {
    int scale = 1;
    int x = 0, y = 0, w = 0, h = 0;  // the text area inside the window, in window pixels
};

// The border kept around the text area at scale 1, in pixels of the text area.
constexpr int borderPixels = 16;

// The layout for a window of outW x outH pixels and a text area of frameW x frameH. A window
// too small for scale 1 shows the middle of the text area.
WindowLayout layoutFor(int outW, int outH, int frameW, int frameH);

}  // namespace voxline::window
