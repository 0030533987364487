// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/x_caps_lock.hpp"

#include <X11/XKBlib.h>

namespace voxline::window {

std::optional<bool> capsLockOn(Display* d) {
    XkbStateRec state{};
    if (!d || XkbGetState(d, XkbUseCoreKbd, &state) != Success) return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
}

// When no display can be reached, f is not called, so locked() then returns its empty initial
// value.
template <typename F>
void XCapsLock::withDisplay(F f) {
    if (display_) {
        f(display_);
        return;
    }
    if (name_.empty()) return;
    Display* d = XOpenDisplay(name_.c_str());
    if (!d) return;
    f(d);
    XCloseDisplay(d);
}

std::optional<bool> XCapsLock::locked() {
    std::optional<bool> on;
    withDisplay([&](Display* d) { on = capsLockOn(d); });
    return on;
}

void XCapsLock::keyboardTaken() {
    taken_ = locked();
}

// Puts back the state keyboardTaken() saved, and only once: with taken_ cleared, a second call
// without a new take changes nothing.
void XCapsLock::keyboardHandedOn() {
    if (!taken_) return;
    const bool on = *taken_;
    taken_.reset();
    withDisplay([&](Display* d) {
        if (capsLockOn(d) == on) return;
        XkbLockModifiers(d, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
        // Xlib may only have queued the request; this sends it and waits until the server has
        // handled it.
        XSync(d, False);
    });
}

}  // namespace voxline::window
