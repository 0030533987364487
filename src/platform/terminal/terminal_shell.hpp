// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's command interpreter, run on the program's terminal with the terminal handed back.
#include "platform/shell.hpp"

namespace voxline::terminal {

// A text front-end that can hand its terminal over to a shell and take it back: the terminal
// emulator's and the Linux console's.
class ShellTerminal {
  public:
    virtual ~ShellTerminal() = default;
    // Hands the terminal back in its own modes, and takes it again with the screen drawn whole.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual int inputFd() const = 0;
    virtual int outputFd() const = 0;
    // While suspended: readable when a signal came.
    virtual int signalFd() const = 0;
    // While suspended: the first signal that came that asks the program to end, or 0.
    virtual int takeStopSignal() = 0;
};

class TerminalShell : public Shell {
  public:
    explicit TerminalShell(ShellTerminal& frontEnd) : frontEnd_(frontEnd) {}
    // Runs $SHELL (or /bin/sh when unset) interactively on the cleared terminal and returns
    // when it ends, the terminal taken back and the screen drawn again whole.
    std::string run(std::string_view heading) override;

  private:
    ShellTerminal& frontEnd_;
};

}  // namespace voxline::terminal
