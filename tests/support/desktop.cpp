// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/desktop.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // An EWMH window manager names itself on the root window once it manages windows.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(startMs);
    while (std::chrono::steady_clock::now() < end) {
        const auto out = runOnDisplay(x, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        if (out && out->find("window id") != std::string::npos) {
            running_ = true;
            return;
        }
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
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
    return out->compare(value, 2, "on") == 0;
}

}  // namespace voxline::testing
