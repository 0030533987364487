#pragma once
// Writing a whole utterance to a non-blocking descriptor without ever waiting past a deadline.
#include <chrono>
#include <cstddef>
#include <string_view>

namespace voxline {

enum class WriteOutcome {
    Done,      // every byte was accepted
    TimedOut,  // the device stopped taking bytes before the deadline
    Vanished,  // the device went away (unplugged adapter, closed far end)
    Failed,    // any other error of write(2), in error
};

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::Done;
    std::size_t written = 0;  // bytes accepted before the outcome
    int error = 0;            // errno for Vanished and Failed
};

// True for the errors of a device that is no longer there: ENXIO, EIO, ENODEV, EPIPE.
bool deviceVanished(int error);

// Writes every byte of `bytes` to `fd` (opened O_NONBLOCK), going on where a partial write
// stopped and sleeping in poll(POLLOUT) while the device is full, until `deadline`.
WriteResult writeBefore(int fd, std::string_view bytes,
                        std::chrono::steady_clock::time_point deadline);

}  // namespace voxline
