#pragma once
// The user's command interpreter, run on the program's terminal with the terminal handed back.
#include "platform/shell.hpp"

namespace voxline::terminal {

class TerminalFrontEnd;

class TerminalShell : public Shell {
  public:
    explicit TerminalShell(TerminalFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    // Runs $SHELL (or /bin/sh) interactively and returns when it ends, the screen redrawn.
    void run() override;

  private:
    TerminalFrontEnd& frontEnd_;
};

}  // namespace voxline::terminal
