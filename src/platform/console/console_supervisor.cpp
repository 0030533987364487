// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/console_supervisor.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/best_effort_write.hpp"
#include "platform/console/console_device.hpp"
#include "platform/ending_signals.hpp"
#include "platform/parent_watch.hpp"

namespace voxline::console {

namespace {

volatile sig_atomic_t programPid = 0;

// An ending signal for the parent is meant for the program, which saves and ends; the parent
// waits for it.
void forward(int sig) {
    const int savedErrno = errno;
    if (programPid > 0) {
        ::kill(programPid, sig);
        // A stopped program would keep the signal pending, and the parent would wait for ever.
        ::kill(programPid, SIGCONT);
    }
    errno = savedErrno;
}

std::optional<int> controllingConsole() {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (!keyboardMode(fd)) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

[[noreturn]] void supervise(pid_t pid, int fd, int mode, const termios& saved) {
    programPid = pid;
    for (int sig : endingSignals()) {
        struct sigaction sa {};
        sa.sa_handler = forward;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(sig, &sa, nullptr);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) break;
    }
    setKeyboardMode(fd, mode);
    if (WIFSIGNALED(status)) {
        // The program could not clean up: the screen in default colours with the cursor shown.
        writeBestEffort(fd, "\x1b[0m\x1b[?25h\x1b[H\x1b[2J");
    }
    ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

bool consoleWanted() {
    const char* ui = std::getenv("VOXLINE_UI");
    const std::string_view choice = ui ? ui : "";
    if (choice == "console") return true;
    if (!choice.empty()) return false;
    const std::optional<int> fd = controllingConsole();
    if (!fd) return false;
    ::close(*fd);
    return true;
}

void superviseConsole() {
    if (!consoleWanted()) return;
    const std::optional<int> fd = controllingConsole();
    if (!fd) return;  // no console after all: the front-end says so
    termios saved{};
    const std::optional<int> mode = keyboardMode(*fd);
    if (!mode || ::tcgetattr(*fd, &saved) != 0) {
        ::close(*fd);
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {  // no watch can be kept: the program still restores on every way it can
        ::close(*fd);
        return;
    }
    if (pid > 0) supervise(pid, *fd, *mode, saved);
    ::close(*fd);
    // A parent that is gone hangs the program up, also a program stopped at that moment: the
    // kernel's SIGCONT wakes it, and the front-end's signals take it as the hang-up. One that
    // went before this line ends the program at once; nothing has been read yet.
    watchParent(parent);
    if (::getppid() != parent) ::raise(SIGHUP);
}

}  // namespace voxline::console
