// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and waiting for the handshake lines (data-set-ready, clear-to-send) of a serial port.
#include <chrono>
#include <cstddef>
#include <functional>

namespace voxline {

// One reading of the modem lines: the TIOCM_* bits, or the errno of a failed read.
struct ModemLineRead {
    int lines = 0;
    int error = 0;  // 0 when lines is valid
};

// Reads the modem lines of a terminal device with TIOCMGET.
ModemLineRead readModemLines(int fd);

// Bytes the kernel still holds for the line (TIOCOUTQ); 0 where the device cannot say.
std::size_t outputQueued(int fd);

// True when a read failed because the device has no modem lines to report (a pseudo-terminal,
// some USB adapters), as opposed to a device that has gone away.
bool modemLinesNotReported(int error);

enum class LineWait { Up, TimedOut, Failed };

struct LineWaitResult {
    LineWait outcome = LineWait::Up;
    int error = 0;  // the errno when outcome is Failed
};

// Waits until every line in `wanted` is up, reading the lines every few milliseconds and
// sleeping in between; gives up after `budget`. A failed read ends the wait at once.
LineWaitResult waitForModemLines(const std::function<ModemLineRead()>& read, int wanted,
                                 std::chrono::milliseconds budget);

}  // namespace voxline
