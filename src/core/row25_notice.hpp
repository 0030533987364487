// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A note on row 25, in the place of the status line.
#include <string>

#include "core/session.hpp"

namespace voxline {

// Shows a note on row 25 in place of the status line until the next key; the cursor and the
// colours stay as they were.
void showRow25Notice(Session& s, const std::string& note);

}  // namespace voxline
