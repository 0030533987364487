// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/stored_tune.hpp"

namespace voxline {

void playStoredTune(Session& s) {
    for (int hz : {1000, 700, 500, 400}) s.io.speaker.tone(hz, 1);
}

}  // namespace voxline
