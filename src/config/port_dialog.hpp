// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F2 on the configuration screen: five one-key questions that choose the serial setting.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Asks port, baud rate, parity, data bits and stop bits, sets portSettingNumber and hands over
// to the link opening; ESC leaves the link closed and goes back to the talk screen.
Entry runPortDialog(Session& s);

// Sets portSettingNumber from the port answers; a combination without a setting (even parity
// with 8 data bits) leaves it unchanged.
void portNumberFromAnswers(Session& s);

}  // namespace voxline
