// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The X server's Caps Lock, read and set through XKB, so that a Caps Lock pressed in the
// program does not leave capitals for the next window.
#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/desktop_locks.hpp"

namespace voxline::window {

class XCapsLock : public DesktopLocks {
  public:
    // On the connection of the window, which stays its owner's.
    explicit XCapsLock(Display* display) : display_(display) {}
    // On the display named, reached with a connection of its own for each call: the terminal
    // keeps no X connection open that could break under it.
    explicit XCapsLock(std::string displayName) : name_(std::move(displayName)) {}

    void keyboardTaken() override;
    void keyboardHandedOn() override;

    // The lock as the X server has it now; nothing when the display cannot be reached.
    std::optional<bool> locked();

  private:
    template <typename F>
    void withDisplay(F f);

    Display* display_ = nullptr;
    std::string name_;
    std::optional<bool> taken_;
};

// Whether the X server named has Caps Lock on; nothing when it cannot be reached.
std::optional<bool> capsLockOn(Display* d);

}  // namespace voxline::window
