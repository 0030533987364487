// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/window_shell.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/child_process.hpp"
#include "platform/window/window_front_end.hpp"

namespace voxline::window {

namespace {

constexpr int responsiveMs = 100;

// In the child: the signals as a fresh program has them, then the terminal emulator with the
// shell in it, which shows the heading first. An exec failure goes back through errorFd.
[[noreturn]] void execTerminal(const std::string& terminal, const std::string& heading,
                               const std::string& shell, int errorFd) {
    resetSignalsForChild();
    const char* script = "printf '%s\\n\\n' \"$0\"; exec \"$1\"";
    const char* argv[] = {terminal.c_str(), "-e",          "/bin/sh", "-c", script,
                          heading.c_str(),  shell.c_str(), nullptr};
    ::execvp(argv[0], const_cast<char* const*>(argv));
    reportExecFailure(errorFd);
}

}  // namespace

std::string WindowShell::run(std::string_view heading) {
    const std::string shell = userShell();
    const char* envTerminal = std::getenv("TERMINAL");
    const std::string terminal =
        (envTerminal && *envTerminal) ? envTerminal : "x-terminal-emulator";
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return std::string("The shell could not be started (") + std::strerror(errno) + ")";
    const pid_t pid = ::fork();
    if (pid == 0) execTerminal(terminal, std::string(heading), shell, errorPipe[1]);
    ::close(errorPipe[1]);
    if (pid < 0) {
        ::close(errorPipe[0]);
        return std::string("The shell could not be started (") + std::strerror(errno) + ")";
    }
    const int err = execError(errorPipe[0]);
    ::close(errorPipe[0]);
    int status = 0;
    bool ended = false;
    auto reap = [&](int flags) {
        if (ended) return true;
        pid_t r;
        while ((r = ::waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
        }
        ended = (r == pid || r < 0);
        return ended;
    };
    // A child whose exec failed ends at once; a terminal emulator runs as long as the user
    // wants, and the window must stay drawn meanwhile.
    if (frontEnd_ && err == 0)
        frontEnd_->stayResponsiveUntil([&] { return reap(WNOHANG); }, responsiveMs);
    reap(0);
    if (err == ENOENT)
        return "No terminal emulator found for the shell: install one, or set TERMINAL";
    if (err != 0)
        return std::string("The terminal emulator could not be started (") + std::strerror(err) +
               "): " + terminal;
    if (WIFSIGNALED(status))
        return std::string("The shell's terminal was ended by signal ") +
               std::to_string(WTERMSIG(status)) + ": " + terminal;
    return {};
}

}  // namespace voxline::window
