// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/xvfb.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace voxline::testing {

namespace {

// Runs a private X server as a child process and reaches it in two ways: through shell commands
// that carry its DISPLAY, and through a direct Xlib connection. The constructor forks the server
// and learns its display number from a pipe; the free functions take the object and build on that
// number, so they need one whose running() is true. stop() ends and reaps the child, and the
// destructor calls it as well.
constexpr int startMs = 20000;  // generous: a loaded machine starts Xvfb slowly

// Each byte goes through unsigned char first, since a signed char of 0x80 or more would spread its
// sign over the higher bytes. The caller makes sure that at + 3 lies inside d.
std::uint32_t be32(const std::string& d, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3]));
}

}  // namespace

Xvfb::Xvfb(const std::string& screen) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 3);  // -displayfd writes the display number here
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
                 "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline, with a new wait for each
    // piece. The parent has closed its write end, so a server that dies early gives end of file
    // here instead of using up the wait.
    while (::poll(&p, 1, startMs) > 0) {
        char buf[32];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        stop();
        return;
    }
    display_ = ":" + number;
}

Xvfb::~Xvfb() {
    stop();
}

void Xvfb::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Keeps a later stop(), such as the destructor's, from signalling a process id that may by
    // then belong to another process.
    pid_ = -1;
}

std::optional<std::string> runOnDisplay(const Xvfb& x, const std::string& command) {
    const std::string full = "DISPLAY=" + x.display() + " " + command;
    FILE* f = ::popen(full.c_str(), "r");
    if (!f) return std::nullopt;
    std::string out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const int status = ::pclose(f);
    // A pipeline's status is that of its last command: a failed search piped into head gives an
    // empty string, not nullopt.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

bool askWindowToClose(const Xvfb& x, const std::string& windowId) {
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    // Base 0 takes both decimal and "0x" ids.
    e.xclient.window = std::strtoul(windowId.c_str(), nullptr, 0);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    const Status sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(d);
    return sent != 0;
}

std::optional<Screenshot> screenshot(const Xvfb& x, const std::string& windowId) {
    const auto dump = runOnDisplay(x, "xwd -silent -id " + windowId);
    if (!dump || dump->size() < 100) return std::nullopt;
    const std::string& d = *dump;
    const std::uint32_t headerSize = be32(d, 0), format = be32(d, 8), width = be32(d, 16),
                        height = be32(d, 20), byteOrder = be32(d, 28), bitsPerPixel = be32(d, 44),
                        bytesPerLine = be32(d, 48), colours = be32(d, 76);
    // A true-colour picture of 32 bits a pixel, as Xvfb's 24-bit screen gives.
    if (format != 2 || bitsPerPixel != 32) return std::nullopt;
    // The pixels follow the header and a colour table of 12 bytes an entry: 107 and 256 entries
    // give 3179.
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    if (d.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
    Screenshot s;
    s.width = static_cast<int>(width);
    s.height = static_cast<int>(height);
    s.rgb.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t xx = 0; xx < width; ++xx) {
            const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + xx * 4;
            const auto b = [&](int i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i]));
            };
            // Byte order 0 stores blue first: 30 20 10 00 (hex) becomes 0x102030.
            s.rgb[static_cast<std::size_t>(y) * width + xx] =
                byteOrder == 0 ? (b(2) << 16 | b(1) << 8 | b(0)) : (b(1) << 16 | b(2) << 8 | b(3));
        }
    }
    return s;
}

}  // namespace voxline::testing
