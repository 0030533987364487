// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/tty_io.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/errors.hpp"

namespace voxline::terminal {

namespace {

// Moves bytes between the program and its terminal, sorting each result of read and write into
// progress, try again, device gone or error. Both functions end through ttyGone when the device
// has vanished, so a hang-up reaches the caller as the same exception a SIGHUP would stand for.
[[noreturn]] void ttyGone() {
    throw TerminationRequested(SIGHUP);
}

}  // namespace

std::size_t readTty(int fd, char* buf, std::size_t size, std::string_view device) {
    for (;;) {
        const ssize_t n = ::read(fd, buf, size);
        if (n > 0) return static_cast<std::size_t>(n);
        // A read of size 0 may land here too, so the buffer needs room for at least one byte.
        if (n == 0) ttyGone();
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        if (errno == EIO) ttyGone();
        throw VoxlineError("cannot read the " + std::string(device) + ": " +
                           std::strerror(errno));
    }
}

void writeAllToTty(int fd, std::string_view bytes, std::string_view device) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Sleeps until the device takes bytes again instead of spinning; the result goes
            // unread because the next write reports a failure itself.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n < 0 && errno != EIO)
            throw VoxlineError("cannot write to the " + std::string(device) + ": " +
                               std::strerror(errno));
        ttyGone();
    }
}

}  // namespace voxline::terminal
