// SPDX-License-Identifier: GPL-3.0-or-later
// A blocking write(2) or tcdrain(3) on a stalled serial line can wait for up to 30 seconds or
// for ever; this write sleeps in poll(2) and gives up at its deadline instead.
#include "platform/serial/deadline_write.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace voxline {

namespace {

using Clock = std::chrono::steady_clock;

// Longest single sleep in poll before the write is tried again.
constexpr int kPollSliceMs = 50;

// Milliseconds left until the deadline, rounded up so that poll does not wake early and loop.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > 60'000 ? 60'000 : static_cast<int>(ms);
}

}  // namespace

bool deviceVanished(int error) {
    return error == ENXIO || error == EIO || error == ENODEV || error == EPIPE;
}

WriteResult writeBefore(int fd, std::string_view bytes, Clock::time_point deadline,
                        const WriteWatch& watch) {
    WriteResult r;
    bool pollSaidReady = false;
    Clock::time_point lastTaken = Clock::now();
    std::size_t held = watch.held ? watch.held() : 0;
    while (r.written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + r.written, bytes.size() - r.written);
        if (n > 0) {
            r.written += static_cast<std::size_t>(n);
            pollSaidReady = false;
            lastTaken = Clock::now();
            if (watch.taken) watch.taken();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            r.error = errno;
            r.outcome = deviceVanished(r.error) ? WriteOutcome::Vanished : WriteOutcome::Failed;
            return r;
        }
        if (watch.held) {
            // The device sends what it holds although no room for more has opened yet.
            const std::size_t now = watch.held();
            if (now < held) lastTaken = Clock::now();
            held = now;
        }
        // Full (or no progress at all): wait for room, but never past the deadline.
        int left = millisecondsUntil(deadline);
        if (left == 0) {
            r.outcome = WriteOutcome::TimedOut;
            return r;
        }
        if (watch.stallLimit.count() > 0) {
            const int stallLeft = millisecondsUntil(lastTaken + watch.stallLimit);
            if (stallLeft == 0) {
                r.outcome = WriteOutcome::Stalled;
                return r;
            }
            left = std::min(left, stallLeft);
        }
        if (pollSaidReady) {
            // poll reported room that write then did not find; pause briefly so that a
            // driver that keeps saying so cannot make this loop spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The wait is cut into slices and the write tried after each: a pseudo-terminal makes
        // room when it moves bytes on to the far side without waking a writer in poll.
        pollfd p[2] = {{fd, POLLOUT, 0}, {watch.wakeFd, POLLIN, 0}};
        const int ready = ::poll(p, watch.wakeFd >= 0 ? 2 : 1, std::min(left, kPollSliceMs));
        if (ready < 0 && errno != EINTR) {
            r.error = errno;
            r.outcome = WriteOutcome::Failed;
            return r;
        }
        if (ready > 0 && (p[1].revents & POLLIN) != 0) {
            r.outcome = WriteOutcome::Cancelled;
            return r;
        }
        pollSaidReady = ready > 0;
        if (ready > 0 && (p[0].revents & POLLOUT) == 0 &&
            (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            const bool invalid = (p[0].revents & POLLNVAL) != 0;
            r.error = invalid ? EBADF : EIO;
            r.outcome = invalid ? WriteOutcome::Failed : WriteOutcome::Vanished;
            return r;
        }
    }
    return r;
}

}  // namespace voxline
