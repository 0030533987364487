// SPDX-License-Identifier: GPL-3.0-or-later
// COM1 and COM2 are names of the program's settings; the machine's device nodes are chosen
// through the environment, so the settings file keeps its values unchanged. Most users have no
// hardware synthesizer, so COM1 is the built-in voice unless a device is named.
#include "platform/serial/device_path.hpp"

#include <cstdlib>

namespace voxline {

std::string devicePathForPort(int port) {
    const bool second = port == 2;
    const char* chosen = std::getenv(second ? "VOXLINE_COM2" : "VOXLINE_COM1");
    if (chosen != nullptr && *chosen != '\0') return chosen;
    return second ? "/dev/ttyS1" : builtInVoice;
}

}  // namespace voxline
