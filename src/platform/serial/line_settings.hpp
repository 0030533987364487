// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terminal attributes and timing that follow from one PortSetting.
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/speech_link.hpp"

namespace voxline {

// Makes the attributes raw output-only for the synthesizer: no byte is changed or added, no
// software flow control, the given baud rate, data bits, parity and stop bits, the modem's
// carrier ignored (CLOCAL) and hardware flow control on (CRTSCTS).
void applyPortSetting(termios& attributes, const PortSetting& setting);

// What of the setting the device did not take, judged from the attributes read back after
// setting them: the baud rate, raw output, hardware flow control and, where `frameMatters`,
// the data bits, parity and stop bits. Empty when everything was taken.
std::string settingRefused(const termios& applied, const PortSetting& setting, bool frameMatters);

// The termios speed constant for 2400 or 9600 baud; B9600 for anything else.
speed_t speedFor(int baud);

// Bits on the line per character: start bit, data bits, parity bit, stop bits.
int bitsPerCharacter(const PortSetting& setting);

// How long the bytes take on the wire at the setting's baud rate, rounded up.
std::chrono::milliseconds serialTime(std::size_t bytes, const PortSetting& setting);

}  // namespace voxline
