// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the terminal or console the program runs on, while it has it: a device
// that is gone ends the program as a hang-up does, and any other failure is an error that
// names the device.
#include <cstddef>
#include <string_view>

namespace voxline::terminal {

// One read(2) of fd into buf: the number of bytes read, or 0 when none were waiting. Throws
// TerminationRequested(SIGHUP) at end of file or EIO, VoxlineError ("cannot read the <device>")
// on another failure.
std::size_t readTty(int fd, char* buf, std::size_t size, std::string_view device);

// Writes all of bytes to fd, waiting while it takes no more. Throws TerminationRequested(SIGHUP)
// when it is gone, VoxlineError ("cannot write to the <device>") on another failure.
void writeAllToTty(int fd, std::string_view bytes, std::string_view device);

}  // namespace voxline::terminal
