// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/parent_watch.hpp"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

namespace voxline {

namespace {
// Holds the watched pid in a type a signal handler may read; an orphan gets a new parent, so
// getppid then differs.
volatile std::sig_atomic_t watched = 0;
}  // namespace

void watchParent(pid_t parent) noexcept {
    watched = static_cast<std::sig_atomic_t>(parent);
    ::prctl(PR_SET_PDEATHSIG, SIGCONT);
}

bool parentGone() noexcept {
    return watched > 0 && ::getppid() != static_cast<pid_t>(watched);
}

}  // namespace voxline
