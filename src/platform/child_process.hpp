// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every child the program starts for the user (a shell, a terminal emulator) needs: the
// user's shell, signals as a fresh program has them, and the reason of a failed exec sent back.
#include <sys/types.h>

#include <string>

namespace voxline {

// $SHELL when it is set and not empty, otherwise /bin/sh.
std::string userShell();

// In the child before exec: every signal this program ignores or blocks is given back its
// default, since an ignored signal would stay ignored in the child and all it starts.
void resetSignalsForChild();

// In the child after a failed exec: sends errno through errorFd (close-on-exec, so a working
// exec closes it without a word) and ends the child.
[[noreturn]] void reportExecFailure(int errorFd);

// In the parent: the errno the child sent, or 0 when its exec succeeded.
int execError(int errorFd);

// Sleeps until the child ends, and reaps it (true, its wait status in status), or until
// wakeFd is readable (false, the child still runs).
bool waitChildOrReadable(pid_t pid, int wakeFd, int& status);

// Ends the child as a hang-up of its terminal would: SIGHUP and SIGCONT to its process group
// and to the terminal's foreground group, then SIGKILL to both if it still runs a second
// later. Reaps it and returns its wait status.
int hangUpChild(pid_t pid, int terminalFd);

}  // namespace voxline
