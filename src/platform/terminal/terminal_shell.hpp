#pragma once
// The user's command interpreter, run on the program's terminal with the terminal handed back.
#include "platform/shell.hpp"

namespace voxline::terminal {

class TerminalFrontEnd;

class TerminalShell : public Shell {
  public:
    explicit TerminalShell(TerminalFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    // Runs $SHELL (or /bin/sh when unset) interactively on the cleared terminal and returns
    // when it ends, the terminal taken back and the screen drawn again whole.
    std::string run(std::string_view heading) override;

  private:
    TerminalFrontEnd& frontEnd_;
};

}  // namespace voxline::terminal
