// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command interpreter for the window: it runs in a terminal emulator of its own ($TERMINAL,
// else x-terminal-emulator), and the window stays drawn until it ends.
#include "platform/shell.hpp"

namespace voxline::window {

class WindowFrontEnd;

class WindowShell : public Shell {
  public:
    // frontEnd may be null: the wait then only blocks.
    explicit WindowShell(WindowFrontEnd* frontEnd) : frontEnd_(frontEnd) {}
    std::string run(std::string_view heading) override;

  private:
    WindowFrontEnd* frontEnd_;
};

}  // namespace voxline::window
