#include "platform/window/window_layout.hpp"

#include <algorithm>

namespace voxline::window {

WindowLayout layoutFor(int outW, int outH, int frameW, int frameH) {
    WindowLayout l;
    const int fullW = frameW + 2 * borderPixels, fullH = frameH + 2 * borderPixels;
    l.scale = std::max(1, std::min(std::max(outW, 0) / fullW, std::max(outH, 0) / fullH));
    l.w = frameW * l.scale;
    l.h = frameH * l.scale;
    l.x = (outW - l.w) / 2;
    l.y = (outH - l.h) / 2;
    return l;
}

}  // namespace voxline::window
