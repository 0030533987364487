// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing a typed macro key on the screen by the macro's phrase.
#include "core/session.hpp"

namespace voxline {

// Shows the phrase of macro `index` in place of its key (or at the start of the next row when it
// does not fit); `plural` adds the "s" the plural rule took off, `ending` the marks typed after
// the key (",", ";", ":").
void expandMacro(Session& s, int index, bool plural, const std::string& ending = "");

}  // namespace voxline
