// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/opening_size.hpp"

#include <algorithm>

#include "platform/window/window_layout.hpp"

namespace voxline::window {

// Fits the text area's shape into the share of the work area left after the borders, then goes
// down to a whole multiple where little is lost. A frame without size, or one that does not fit,
// gets its own size.
WindowSize openingSizeFor(int areaW, int areaH, int frameW, int frameH, int border) {
    const WindowSize smallest{frameW + 2 * border, frameH + 2 * border};
    if (frameW <= 0 || frameH <= 0) return smallest;
    const long roomW = static_cast<long>(areaW) * openingRoomPercent / 100 - 2 * border;
    const long roomH = static_cast<long>(areaH) * openingRoomPercent / 100 - 2 * border;
    if (roomW < frameW || roomH < frameH) return smallest;
    // The side that binds sets the size; the other follows with the shape kept.
    long textW = roomW, textH = roomW * frameH / frameW;
    if (textH > roomH) {
        textH = roomH;
        textW = roomH * frameW / frameH;
    }
    // For 640x400 in a room of 1728x972 the fit is 1555x972 and whole is 2, so 1280x800 is weighed
    // against it.
    const long whole = std::min(roomW / frameW, roomH / frameH);
    if (static_cast<double>(whole * frameH) >= wholeCover * static_cast<double>(textH)) {
        textW = whole * frameW;
        textH = whole * frameH;
    }
    return {static_cast<int>(textW) + 2 * border, static_cast<int>(textH) + 2 * border};
}

}  // namespace voxline::window
