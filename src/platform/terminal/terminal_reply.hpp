// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the terminal answers to the program's start-up queries; never a key.
#include <cstdint>

namespace voxline::terminal {

struct TerminalReply {
    enum class Kind : std::uint8_t {
        KittyFlags,        // CSI ? flags u: the kitty keyboard protocol is there
        DeviceAttributes,  // CSI ? class ; ... c: the primary device attributes
    };
    Kind kind = Kind::DeviceAttributes;
    int value = 0;  // the flags, or the device class
    bool operator==(const TerminalReply&) const = default;
};

}  // namespace voxline::terminal
