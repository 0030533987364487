// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_shell.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/best_effort_write.hpp"
#include "platform/child_process.hpp"
#include "platform/errors.hpp"

namespace voxline::terminal {

namespace {

// While the shell runs, Ctrl+C, Ctrl+\ and Ctrl+Z are meant for it and not for this program.
class IgnoreKeyboardSignals {
  public:
    IgnoreKeyboardSignals() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGINT, &ignore, &oldInt_);
        ::sigaction(SIGQUIT, &ignore, &oldQuit_);
        ::sigaction(SIGTSTP, &ignore, &oldTstp_);
    }
    ~IgnoreKeyboardSignals() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGQUIT, &oldQuit_, nullptr);
        ::sigaction(SIGTSTP, &oldTstp_, nullptr);
    }

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldQuit_ {};
    struct sigaction oldTstp_ {};
};

// In the child: the shell gets the terminal on 0, 1 and 2 and the signals in their default
// state. When it cannot be started the reason goes back through errorFd, which the exec closes.
[[noreturn]] void execShell(const char* shell, int in, int out, int errorFd) {
    resetSignalsForChild();
    if (in != 0) ::dup2(in, 0);
    if (out != 1) ::dup2(out, 1);
    if (out != 2) ::dup2(out, 2);
    ::execl(shell, shell, static_cast<char*>(nullptr));
    reportExecFailure(errorFd);
}

// A shell with job control may leave its own process group in charge of the terminal.
void takeTerminalBack(int fd) {
    if (::tcgetpgrp(fd) == ::getpgrp()) return;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGTTOU, &ignore, &old);
    ::tcsetpgrp(fd, ::getpgrp());
    ::sigaction(SIGTTOU, &old, nullptr);
}

}  // namespace

std::string TerminalShell::run(std::string_view heading) {
    const std::string shell = userShell();
    frontEnd_.suspend();
    // The terminal in its own modes, cleared, with the way back on its first line.
    writeBestEffort(frontEnd_.outputFd(), "\x1b[H\x1b[2J" + std::string(heading) + "\r\n");
    std::string problem;
    int stopSignal = 0;
    {
        IgnoreKeyboardSignals quiet;
        int errorPipe[2];
        if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
            problem = std::string("The shell could not be started (") + std::strerror(errno) + ")";
        } else {
            const pid_t pid = ::fork();
            if (pid == 0)
                execShell(shell.c_str(), frontEnd_.inputFd(), frontEnd_.outputFd(), errorPipe[1]);
            ::close(errorPipe[1]);
            if (pid < 0) {
                problem =
                    std::string("The shell could not be started (") + std::strerror(errno) + ")";
            } else {
                const int err = execError(errorPipe[0]);
                int status = 0;
                // A signal that ends the program ends the shell first, as a hang-up of the
                // terminal would: an interactive shell ignores SIGTERM.
                while (!waitChildOrReadable(pid, frontEnd_.signalFd(), status)) {
                    stopSignal = frontEnd_.takeStopSignal();
                    if (stopSignal != 0) {
                        status = hangUpChild(pid, frontEnd_.inputFd());
                        break;
                    }
                }
                if (err != 0) {
                    problem = std::string("The shell could not be started (") + std::strerror(err) +
                              "): " + shell;
                } else if (WIFSIGNALED(status) && stopSignal == 0) {
                    problem = std::string("The shell was ended by signal ") +
                              std::to_string(WTERMSIG(status)) + " (" +
                              ::strsignal(WTERMSIG(status)) + "): " + shell;
                }
            }
            ::close(errorPipe[0]);
        }
    }
    takeTerminalBack(frontEnd_.inputFd());
    frontEnd_.resume();
    // Saved and ended as for any stop request.
    if (stopSignal != 0) throw TerminationRequested(stopSignal);
    return problem;
}

}  // namespace voxline::terminal
