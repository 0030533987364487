// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/child_process.hpp"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

namespace {

// Reaps the child if it has ended; true then.
bool reaped(pid_t pid, int& status) {
    pid_t r;
    while ((r = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return r == pid || r < 0;
}

// A descriptor that is readable once the child has ended; -1 where the kernel has none.
int openPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Waits for the child's end or wakeFd for at most timeoutMs (-1: no limit).
bool waitChild(pid_t pid, int wakeFd, int timeoutMs, int& status) {
    const int pidFd = openPidFd(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool ended = false;
    for (;;) {
        if (reaped(pid, status)) {
            ended = true;
            break;
        }
        // Without a pidfd the child is looked at ten times a second.
        int wait = pidFd >= 0 ? -1 : 100;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            if (wait < 0 || left < wait) wait = static_cast<int>(left);
        }
        pollfd fds[2] = {{pidFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, wait);
        if (n < 0 && errno != EINTR) break;
        if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) break;
    }
    if (pidFd >= 0) ::close(pidFd);
    return ended;
}

void signalGroups(pid_t pid, int terminalFd, int sig) {
    const pid_t ours = ::getpgrp();
    const pid_t group = ::getpgid(pid);
    if (group > 0 && group != ours) {
        ::kill(-group, sig);
    } else {
        ::kill(pid, sig);
    }
    // A job the shell runs in the foreground has a group of its own.
    const pid_t foreground = ::tcgetpgrp(terminalFd);
    if (foreground > 0 && foreground != ours && foreground != group) ::kill(-foreground, sig);
}

}  // namespace

bool waitChildOrReadable(pid_t pid, int wakeFd, int& status) {
    return waitChild(pid, wakeFd, -1, status);
}

int hangUpChild(pid_t pid, int terminalFd) {
    int status = 0;
    if (reaped(pid, status)) return status;
    // An interactive shell ignores SIGTERM; a hang-up ends it, and it hangs up its jobs.
    signalGroups(pid, terminalFd, SIGHUP);
    signalGroups(pid, terminalFd, SIGCONT);
    if (waitChild(pid, -1, 1000, status)) return status;
    signalGroups(pid, terminalFd, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace voxline
