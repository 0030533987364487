// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals whose default would end the program, sent by another process, which every
// front-end takes as a request to save and end. A crash is no request: SIGTRAP and SIGSYS are
// among them only as kill(2) sends them; raised by the kernel (a breakpoint, a refused system
// call) they are the crash they tell of.
#include <vector>

namespace voxline {

// SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGTRAP, SIGSYS, SIGSTKFLT where the system has it, and every real-time signal.
// SIGPIPE and SIGXFSZ are not among them: the program ignores both, so that a write to a vanished
// reader and a save past a file-size limit fail where they happen.
std::vector<int> endingSignals();

}  // namespace voxline
