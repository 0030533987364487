// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The parent a program's run depends on (the console's supervising parent, which gives the
// keyboard back): its death is a hang-up for the program, in whatever state the program is.
// The kernel tells of it with a SIGCONT, the one signal that also wakes a stopped process.
#include <sys/types.h>

namespace voxline {

// Watches parent from now on: its death sends this process SIGCONT. Call in the child, right
// after the fork.
void watchParent(pid_t parent) noexcept;
// Whether the parent watched is gone; false when none is watched. Safe in a signal handler.
bool parentGone() noexcept;

}  // namespace voxline
