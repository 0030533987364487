#include "platform/helper_fault.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace voxline {

namespace {
volatile std::sig_atomic_t noted = 0;
}  // namespace

bool onMainThread() noexcept {
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

bool noteHelperFault(int sig) noexcept {
    if (noted != 0) return false;
    noted = sig;
    return true;
}

void awaitTheMainThread(int waitMs) noexcept {
    // nanosleep(2) is async-signal-safe; the main thread ends the process meanwhile.
    for (int waited = 0; waited < waitMs; waited += 20) {
        timespec step{0, 20 * 1000 * 1000};
        ::nanosleep(&step, nullptr);
    }
}

int helperFault() noexcept {
    return noted;
}

void endWithHelperFault(int sig) noexcept {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(sig);
    std::_Exit(128 + sig);  // not reached: the signal's default ends the process
}

}  // namespace voxline
