// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the user's command interpreter with the terminal handed back, and returns when it ends.
#include <string>
#include <string_view>

namespace voxline {

class Shell {
  public:
    virtual ~Shell() = default;
    // Runs $SHELL, or /bin/sh when it is unset, on a cleared screen that shows the heading on
    // its first line. Returns what went wrong in words for the user: the shell could not be
    // started, or a signal ended it. Empty when it ran and ended by itself.
    virtual std::string run(std::string_view heading) = 0;
};

}  // namespace voxline
