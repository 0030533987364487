// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/desktop.hpp"

#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace voxline::testing {

namespace {
constexpr int startMs = 20000;  // generous: a loaded machine starts slowly
}

WindowManager::WindowManager(const Xvfb& x) {
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setenv("DISPLAY", x.display().c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) return;
    // openbox names itself on the root window (_NET_SUPPORTING_WM_CHECK) as soon as it has
    // taken the root's redirection, before it has read its configuration and theme and before
    // its event loop runs; a window mapped then may stay unmapped and unmanaged for good, and
    // a program that waits for its window to be mapped waits for ever. It manages windows
    // once a probe window that is mapped shows in its list of clients; the probe is mapped
    // again each second until then.
    Display* d = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(startMs);
    while (!d && std::chrono::steady_clock::now() < end) {
        d = XOpenDisplay(x.display().c_str());
        if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!d) return;
    const ::Window root = DefaultRootWindow(d);
    const ::Window probe = XCreateSimpleWindow(d, root, 0, 0, 10, 10, 0, 0, 0);
    const Atom clients = XInternAtom(d, "_NET_CLIENT_LIST", False);
    const auto listed = [&] {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(d, root, clients, 0, 4096, False, XA_WINDOW, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) {
                const auto* ids = reinterpret_cast<const unsigned long*>(data);
                found = std::find(ids, ids + count, probe) != ids + count;
            }
            XFree(data);
        }
        return found;
    };
    auto mapped = std::chrono::steady_clock::time_point{};
    while (!running_ && std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() - mapped >= std::chrono::seconds(1)) {
            XUnmapWindow(d, probe);
            XMapWindow(d, probe);
            mapped = std::chrono::steady_clock::now();
        }
        XSync(d, False);
        running_ = listed();
        if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    XCloseDisplay(d);
    if (!running_) return;
    // The probe is gone from the list before the next window comes.
    while (std::chrono::steady_clock::now() < end) {
        d = XOpenDisplay(x.display().c_str());
        if (!d) break;
        const bool still = listed();
        XCloseDisplay(d);
        if (!still) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

WindowManager::~WindowManager() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

OtherWindow::OtherWindow(const Xvfb& x) {
    display_ = XOpenDisplay(x.display().c_str());
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, 300, 200, 0,
                                  BlackPixel(display_, screen), WhitePixel(display_, screen));
    XStoreName(display_, window_, "other application");
    XSelectInput(display_, window_, KeyPressMask | KeyReleaseMask | FocusChangeMask);
    XMapWindow(display_, window_);
    // Xlib buffers requests; XSync returns once the server has processed them, so the id is known
    // to other clients from here on.
    XSync(display_, False);
}

OtherWindow::~OtherWindow() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

std::string OtherWindow::id() const {
    return window_ ? std::to_string(window_) : std::string();
}

bool destroyWindow(const Xvfb& x, const std::string& windowId) {
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) return false;
    // Base 0 accepts both the decimal text of OtherWindow::id() and hexadecimal with 0x.
    XDestroyWindow(d, std::strtoul(windowId.c_str(), nullptr, 0));
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

std::optional<bool> capsLockOn(const Xvfb& x) {
    const auto out = runOnDisplay(x, "xset q");
    if (!out) return std::nullopt;
    const auto at = out->find("Caps Lock:");
    if (at == std::string::npos) return std::nullopt;
    const auto value = out->find_first_not_of(' ', at + 10);
    if (value == std::string::npos) return std::nullopt;
    // Two characters are enough: "off" gives "of", which differs from "on".
    return out->compare(value, 2, "on") == 0;
}

}  // namespace voxline::testing
