// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telling a /dev/ttyS* node with no UART behind it from a port that is really there.
#include <sys/types.h>

namespace voxline {

// True for a node of the PC serial driver (character major 4, minors 64 to 255: ttyS0 and on)
// whose serial information says the UART type is unknown. Linux makes such nodes for ports
// that may not exist. Other drivers (USB adapters, modems) report type 0 for working ports,
// so their type says nothing.
bool uartMissing(dev_t device, bool haveSerialInfo, int uartType);

// The same judgement for an open terminal, asking the kernel with TIOCGSERIAL. haveSerialInfo
// is set when the device answered, as real serial ports do and pseudo-terminals do not.
bool uartMissing(int fd, bool& haveSerialInfo);

}  // namespace voxline
