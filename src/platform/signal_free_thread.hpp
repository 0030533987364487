// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting a helper thread that takes no signals: they are answered by the program's main
// thread. The mask is set before the thread exists, so no signal can land on it in between.
// Only its own faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) stay open to it: blocked, the kernel
// would end the process on one before its handler could save the files and restore the
// terminal.
#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

#include "platform/helper_fault.hpp"

namespace voxline {

// Runs f with every signal but a thread's own faults blocked on the calling thread, and gives
// the mask back after, also when f throws. A thread that f starts, ours or a library's,
// inherits the mask.
template <typename F>
decltype(auto) withEverySignalBlocked(F&& f) {
    sigset_t all, old;
    sigfillset(&all);
    for (int sig : helperFaultSignals) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    struct Restore {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{old};
    return std::forward<F>(f)();
}

// Like std::thread(f, args...), and throws std::system_error as it does.
template <typename F, typename... Args>
std::thread startSignalFreeThread(F&& f, Args&&... args) {
    return withEverySignalBlocked(
        [&] { return std::thread(std::forward<F>(f), std::forward<Args>(args)...); });
}

}  // namespace voxline
