// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/helper_fault.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>

namespace voxline {

static_assert(std::atomic<int>::is_always_lock_free);

namespace {

// Lock-free, so safe in a signal handler; two threads that fault at once note one fault.
std::atomic<int> noted{0};
volatile std::sig_atomic_t askedBy = 0;

// How long a helper thread's fault waits for the main thread to save and hand back.
constexpr int mainThreadWaitMs = 5000;

void endAsByDefault(int sig) noexcept {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
}

void onHelperFault(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code > 0 && !onMainThread() && noteHelperFault(sig)) {
        ::kill(::getpid(), askedBy);
        awaitTheMainThread();
    }
    // The fault comes again as this handler returns, and the default ends the process; one
    // sent by another process is raised again.
    endAsByDefault(sig);
    if (info == nullptr || info->si_code <= 0) ::raise(sig);
}

}  // namespace

void askHelperFaultsBySignal(int stopSignal) {
    if (askedBy != 0) return;
    askedBy = stopSignal;
    for (int sig : helperFaultSignals) {
        struct sigaction sa {};
        sa.sa_sigaction = onHelperFault;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
}

bool onMainThread() noexcept {
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

bool noteHelperFault(int sig) noexcept {
    int none = 0;
    return noted.compare_exchange_strong(none, sig);
}

void awaitTheMainThread() noexcept {
    // nanosleep(2) is async-signal-safe; the main thread ends the process meanwhile.
    for (int waited = 0; waited < mainThreadWaitMs; waited += 20) {
        timespec step{0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
}

int helperFault() noexcept {
    return noted.load();
}

void endWithHelperFault(int sig) noexcept {
    endAsByDefault(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig);  // not reached: the signal's default ends the process
}

}  // namespace voxline
