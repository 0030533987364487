// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_speaker.hpp"

#include "platform/terminal/terminal_front_end.hpp"

namespace voxline::terminal {

// Rings the terminal's bell by sending the BEL character through the front end's output.
void TerminalSpeaker::beep() {
    frontEnd_.writeOutput("\a");
}

}  // namespace voxline::terminal
