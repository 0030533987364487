// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rest of a desktop around the program's window on a private X server: a real window
// manager (openbox) and another application's window to switch to.
#include <X11/Xlib.h>
#include <sys/types.h>

#include <optional>
#include <string>

#include "support/xvfb.hpp"

namespace voxline::testing {

class WindowManager {
  public:
    // Starts openbox on the display and waits until it manages windows; running() is false
    // when it cannot start.
    explicit WindowManager(const Xvfb& x);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool running() const { return running_; }

  private:
    pid_t pid_ = -1;
    bool running_ = false;
};

// Another application's window, mapped and left to the window manager.
class OtherWindow {
  public:
    explicit OtherWindow(const Xvfb& x);
    ~OtherWindow();
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    // Its X id as xdotool takes it; empty when it could not be made.
    std::string id() const;

  private:
    Display* display_ = nullptr;
    ::Window window_ = 0;
};

// Destroys a window of another client, as a rogue client may; false when it cannot.
bool destroyWindow(const Xvfb& x, const std::string& windowId);

// The X server's Caps Lock as `xset q` reports it; nothing when it cannot be read.
std::optional<bool> capsLockOn(const Xvfb& x);

}  // namespace voxline::testing
