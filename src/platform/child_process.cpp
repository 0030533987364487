#include "platform/child_process.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace voxline {

std::string userShell() {
    const char* env = std::getenv("SHELL");
    return (env && *env) ? env : "/bin/sh";
}

void resetSignalsForChild() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE, SIGXFSZ}) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

void reportExecFailure(int errorFd) {
    const int err = errno;
    [[maybe_unused]] ssize_t n = ::write(errorFd, &err, sizeof err);
    ::_exit(127);
}

int execError(int errorFd) {
    int err = 0;
    for (;;) {
        const ssize_t n = ::read(errorFd, &err, sizeof err);
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(sizeof err) ? err : 0;
    }
}

}  // namespace voxline
