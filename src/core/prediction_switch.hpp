// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turning word prediction on and off during a run: at the start, as the user's choice or the
// environment says, and on the configuration screen.
#include <string>
#include <vector>

#include "core/session.hpp"

namespace voxline {

// Reads the user's words (once) and opens the general model, both in the background; what was
// wrong with the words' file is a late note of the session.
void turnPredictionOn(Session& s);
// The suggestions go; what was learnt stays in memory and is still saved.
void turnPredictionOff(Session& s);

}  // namespace voxline
