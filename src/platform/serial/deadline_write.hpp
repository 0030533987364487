// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole utterance to a non-blocking descriptor without ever waiting past a deadline.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

namespace voxline {

enum class WriteOutcome {
    Done,       // every byte was accepted
    TimedOut,   // the device stopped taking bytes before the deadline
    Stalled,    // the device took nothing for the watch's stall limit
    Cancelled,  // the watch's wake descriptor became readable
    Vanished,   // the device went away (unplugged adapter, closed far end)
    Failed,     // any other error of write(2), in error
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Done;
    std::size_t written = 0;  // bytes accepted before the outcome
    int error = 0;            // errno for Vanished and Failed
};

// What a write watches besides its deadline; every part is optional.
struct WriteWatch {
    // Readable: the write gives up at once (Cancelled).
    int wakeFd = -1;
    // Above zero: the write gives up (Stalled) once the device has taken nothing for this long.
    std::chrono::milliseconds stallLimit{0};
    // The bytes the device still holds (the kernel's output queue): a fall counts as the device
    // taking bytes, although write(2) found no room yet.
    std::function<std::size_t()> held;
    // Called whenever the device takes bytes.
    std::function<void()> taken;
};

// True for the errors of a device that is no longer there: ENXIO, EIO, ENODEV, EPIPE.
bool deviceVanished(int error);

// Writes every byte of `bytes` to `fd` (opened O_NONBLOCK), going on where a partial write
// stopped and sleeping in poll(POLLOUT) while the device is full, until `deadline`.
WriteResult writeBefore(int fd, std::string_view bytes,
                        std::chrono::steady_clock::time_point deadline,
                        const WriteWatch& watch = {});

}  // namespace voxline
