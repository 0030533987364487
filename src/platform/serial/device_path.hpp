// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which device node stands for COM1 and COM2.
#include <string>

namespace voxline {

// The name that stands for the built-in voice instead of a device.
inline constexpr const char* builtInVoice = "voice";

// The device path for port 1 or 2: $VOXLINE_COM1 / $VOXLINE_COM2 when set and not empty,
// otherwise the built-in voice for COM1 and /dev/ttyS1 for COM2.
std::string devicePathForPort(int port);

}  // namespace voxline
