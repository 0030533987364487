// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ending_signals.hpp"

#include <csignal>

namespace voxline {

// Builds the list afresh on each call with a loop for the real-time range, because glibc gives
// SIGRTMIN and SIGRTMAX as run-time values, not constants.
std::vector<int> endingSignals() {
    std::vector<int> sigs = {SIGHUP,  SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGTRAP, SIGSYS};
#ifdef SIGSTKFLT
    sigs.push_back(SIGSTKFLT);
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
    return sigs;
}

}  // namespace voxline
