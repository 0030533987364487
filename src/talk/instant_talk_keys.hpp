// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// F2 to F8: each speaks the phrase of the macro of the same name at once.
#include <string>

#include "core/session.hpp"

namespace voxline {

// Speaks the macro named keyName ("F2" to "F8"); in the demonstration mode its spoken form is
// shown on the key's row of the instant-talk list for three seconds. The word being typed is
// dropped; the talk line is not touched. Refused with the bell while a list is shown.
void speakInstantKey(Session& s, const std::string& keyName);

}  // namespace voxline
