#include "platform/terminal/terminal_shell.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.hpp"
#include "platform/terminal/terminal_front_end.hpp"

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

[[noreturn]] void execShell(const char* shell, int in, int out) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGINT, &dfl, nullptr);
    ::sigaction(SIGQUIT, &dfl, nullptr);
    ::sigaction(SIGTSTP, &dfl, nullptr);  // an ignored signal would stay ignored in the shell
    if (in != 0) ::dup2(in, 0);
    if (out != 1) ::dup2(out, 1);
    if (out != 2) ::dup2(out, 2);
    ::execl(shell, shell, static_cast<char*>(nullptr));
    ::execl("/bin/sh", "sh", static_cast<char*>(nullptr));
    const char msg[] = "VOXLINE: cannot start a shell\r\n";
    [[maybe_unused]] ssize_t n = ::write(2, msg, sizeof msg - 1);
    ::_exit(127);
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

void TerminalShell::run() {
    const char* env = std::getenv("SHELL");
    const std::string shell = (env && *env) ? env : "/bin/sh";
    frontEnd_.suspend();
    int forkError = 0;
    {
        IgnoreKeyboardSignals quiet;
        const pid_t pid = ::fork();
        if (pid == 0) execShell(shell.c_str(), frontEnd_.inputFd(), frontEnd_.outputFd());
        if (pid < 0) {
            forkError = errno;
        } else {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    takeTerminalBack(frontEnd_.inputFd());
    frontEnd_.resume();
    if (forkError != 0)
        throw VoxlineError(std::string("cannot start the shell: ") + std::strerror(forkError));
}

}  // namespace voxline::terminal
