// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/window_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace voxline::testing {

std::string windowAsanOptions() {
    const char* own = std::getenv("ASAN_OPTIONS");
    // SDL asks for a window frame of the X window's whole size before the program's cap on
    // it comes into force, and carries on when the allocation fails, as it does in a normal
    // build; AddressSanitizer would end the program instead of failing it.
    return std::string(own && *own ? own : "") + (own && *own ? ":" : "") +
           "detect_leaks=0:allocator_may_return_null=1";
}

WindowProcess::WindowProcess(const Xvfb& x, const std::filesystem::path& workDir,
                             const std::vector<std::string>& args, bool waitForWindow) {
    const std::string err = (workDir / "stderr.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();  // no controlling terminal
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        ::setenv("DISPLAY", x.display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("VOXLINE_UI");
        ::setenv("ASAN_OPTIONS", windowAsanOptions().c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(errFd, 2);
        std::vector<char*> argv{const_cast<char*>(VOXLINE_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VOXLINE_BINARY, argv.data());
        ::_exit(127);
    }
    if (pid_ < 0) return;
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (!waitForWindow) return;
    // xdotool walks the whole tree of windows and ends at the first that is gone before it
    // asks about it (a window another client, or SDL making its window anew, destroyed
    // meanwhile): such a search is made again, for up to 20 seconds in all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (window_.empty() && std::chrono::steady_clock::now() < end) {
        const auto id = runOnDisplay(
            x,
            "timeout 2 xdotool search --sync --onlyvisible --name '^VOXLINE$' 2>/dev/null |"
            " head -n 1");
        if (id) window_ = id->substr(0, id->find('\n'));
        pollfd ended{pidfd_, POLLIN, 0};
        if (window_.empty() && pidfd_ >= 0 && ::poll(&ended, 1, 0) > 0) break;  // no window comes
    }
}

WindowProcess::~WindowProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
}

std::optional<int> WindowProcess::waitForExit(int ms) {
    if (pid_ <= 0) return std::nullopt;
    pollfd p{pidfd_, POLLIN, 0};
    if (pidfd_ >= 0 && ::poll(&p, 1, ms) <= 0) return std::nullopt;
    int status = 0;
    if (::waitpid(pid_, &status, 0) != pid_) return std::nullopt;
    // Once reaped, the pid may be reused; -1 keeps the destructor from signalling a stranger and
    // makes later calls return nullopt.
    pid_ = -1;
    // This is the raw wait status: exit code 3 arrives as 768 until WEXITSTATUS decodes it.
    return status;
}

}  // namespace voxline::testing
