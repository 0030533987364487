// SPDX-License-Identifier: GPL-3.0-or-later
// The kernel cannot wake a poll(2) on a modem line change with a time-out (TIOCMIWAIT waits
// for ever), so the lines are read at a short interval, sleeping in the kernel in between.
#include "platform/serial/modem_lines.hpp"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace voxline {

namespace {
constexpr std::chrono::milliseconds kReadInterval{5};
}

ModemLineRead readModemLines(int fd) {
    ModemLineRead r;
    int lines = 0;
    int status;
    do {
        status = ::ioctl(fd, TIOCMGET, &lines);
    } while (status != 0 && errno == EINTR);
    if (status != 0) {
        r.error = errno;
    } else {
        r.lines = lines;
    }
    return r;
}

std::size_t outputQueued(int fd) {
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return static_cast<std::size_t>(queued);
}

bool modemLinesNotReported(int error) {
    return error == ENOTTY || error == EINVAL;
}

LineWaitResult waitForModemLines(const std::function<ModemLineRead()>& read, int wanted,
                                 std::chrono::milliseconds budget) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + budget;
    for (;;) {
        const ModemLineRead r = read();
        if (r.error != 0) return {LineWait::Failed, r.error};
        if ((r.lines & wanted) == wanted) return {LineWait::Up, 0};
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return {LineWait::TimedOut, 0};
        std::this_thread::sleep_for(std::min<Clock::duration>(kReadInterval, deadline - now));
    }
}

}  // namespace voxline
