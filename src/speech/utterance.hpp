// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sending one utterance to the synthesizer.
#include <string>

#include "core/session.hpp"

namespace voxline {

// Writes the text and one carriage return to the link. With no link open the write is skipped:
// the user hears the beep and row 25 says how to open a port, until the next key.
void sendUtterance(Session& s, const std::string& text);

}  // namespace voxline
