// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing on a way out, to a terminal or console that may already be gone.
#include <string_view>

namespace voxline {

// Writes all of `bytes` to `fd`, going on after interruptions, and gives up quietly when the
// descriptor takes nothing more: a terminal that is gone cannot be told anything.
void writeBestEffort(int fd, std::string_view bytes);

}  // namespace voxline
