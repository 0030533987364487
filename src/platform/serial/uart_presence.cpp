// SPDX-License-Identifier: GPL-3.0-or-later
// The 8250 driver registers its ports whether or not the hardware answered when probed; an
// absent one shows as type PORT_UNKNOWN and fails every operation later with EIO.
#include "platform/serial/uart_presence.hpp"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace voxline {

namespace {
constexpr unsigned kPcSerialMajor = 4;  // TTY_MAJOR; minors 64 and up are ttyS0 and on
constexpr unsigned kFirstPcSerialMinor = 64;
}  // namespace

bool uartMissing(dev_t device, bool haveSerialInfo, int uartType) {
    const bool pcSerialNode =
        major(device) == kPcSerialMajor && minor(device) >= kFirstPcSerialMinor;
    return pcSerialNode && haveSerialInfo && uartType == PORT_UNKNOWN;
}

bool uartMissing(int fd, bool& haveSerialInfo) {
    serial_struct info{};
    haveSerialInfo = ::ioctl(fd, TIOCGSERIAL, &info) == 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    return uartMissing(st.st_rdev, haveSerialInfo, info.type);
}

}  // namespace voxline
