// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/window_layout.hpp"

#include <algorithm>

namespace voxline::window {

WindowLayout layoutFor(int outW, int outH, int frameW, int frameH, int maxW, int maxH) {
    WindowLayout l;
    outW = std::max(outW, 0);
    outH = std::max(outH, 0);
    // The largest size that fits, as a share of the text area's own size.
    const double fit =
        std::min(static_cast<double>(outW) / frameW, static_cast<double>(outH) / frameH);
    int most = 1 << 14;  // the multiples the renderer can hold
    if (maxW > 0) most = std::min(most, std::max(1, maxW / frameW));
    if (maxH > 0) most = std::min(most, std::max(1, maxH / frameH));
    const int whole = std::clamp(static_cast<int>(fit), 1, most);
    // Which side binds: the text fills it at the largest size.
    const bool widthBinds =
        static_cast<double>(outW) / frameW <= static_cast<double>(outH) / frameH;
    const double covered = widthBinds ? static_cast<double>(whole * frameW) / outW
                                      : static_cast<double>(whole * frameH) / outH;
    if (fit < 1 || covered >= wholeCover || whole == most) {
        l.scale = whole;
        l.w = frameW * whole;
        l.h = frameH * whole;
    } else {
        l.scale = whole + 1;
        l.whole = false;
        l.w = std::min(outW, static_cast<int>(frameW * fit));
        l.h = std::min(outH, static_cast<int>(frameH * fit));
    }
    l.x = (outW - l.w) / 2;
    l.y = (outH - l.h) / 2;
    return l;
}

}  // namespace voxline::window
