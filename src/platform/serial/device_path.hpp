#pragma once
// Which device node stands for COM1 and COM2.
#include <string>

namespace voxline {

// The device path for port 1 or 2: $VOXLINE_COM1 / $VOXLINE_COM2 when set and not empty,
// otherwise /dev/ttyS0 / /dev/ttyS1.
std::string devicePathForPort(int port);

}  // namespace voxline
