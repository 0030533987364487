// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The answers of the serial-port dialog, kept in the Session.
#include <string>

namespace voxline {

// The five answers of the serial-port dialog, as texts ("1"/"2", "2"/"9", "n"/"e", "8"/"7",
// "1"/"2").
struct PortAnswers {
    std::string comAnswer, baudAnswer, parityAnswer, dataBitsAnswer, stopBitsAnswer;
    bool operator==(const PortAnswers&) const = default;
};

}  // namespace voxline
