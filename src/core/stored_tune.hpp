// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four notes that tell a macro or a corrected word was stored or deleted.
#include "core/session.hpp"

namespace voxline {

// 1000, 700, 500 and 400 Hz, one clock tick each.
void playStoredTune(Session& s);

}  // namespace voxline
