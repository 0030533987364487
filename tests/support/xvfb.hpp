// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A private X server (Xvfb) for end-to-end tests of the window, X key events sent with
// xdotool, and screenshots of a window read from xwd's dump.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voxline::testing {

class Xvfb {
  public:
    // Starts Xvfb on a free display with a screen of the size given ("WxHxDepth");
    // running() is false when it cannot start.
    explicit Xvfb(const std::string& screen = "1600x1200x24");
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    bool running() const { return pid_ > 0 && !display_.empty(); }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    // Ends the server, as when a display goes away.
    void stop();

  private:
    int pid_ = -1;
    std::string display_;
};

// Runs a shell command with DISPLAY set; its standard output, or nullopt when it failed.
std::optional<std::string> runOnDisplay(const Xvfb& x, const std::string& command);

struct Screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // 0xRRGGBB, rows top to bottom
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Sends what a window manager sends when the user closes the window. False when the display
// cannot be reached.
bool askWindowToClose(const Xvfb& x, const std::string& windowId);

// The contents of one window; nullopt when it cannot be read.
std::optional<Screenshot> screenshot(const Xvfb& x, const std::string& windowId);

}  // namespace voxline::testing
