// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/limited_child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/pty_process.hpp"

namespace voxline::testing {

namespace {

constexpr bool sanitized = sanitizedBuild;

// A sanitizer's shadow memory and its quarantine of freed blocks are most of what such a build
// holds: there the bound is only the machine's safety, and what a test checks of memory is
// checked in the plain build.
long residentBound(long kb) {
    return sanitized ? std::max(kb, 4L * 1024 * 1024) : kb;
}

// The child's own address space in bytes, from /proc/self/status.
std::size_t addressSpaceNow() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

LimitedRun watch(pid_t pid, int outFd, int errFd, long residentKb, std::chrono::milliseconds time) {
    using Clock = std::chrono::steady_clock;
    LimitedRun run;
    const auto start = Clock::now();
    bool outOpen = true, errOpen = true;
    for (;;) {
        int st = 0;
        if (!outOpen && !errOpen && ::waitpid(pid, &st, WNOHANG) == pid) {
            run.status = st;
            break;
        }
        if (Clock::now() - start > time) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            break;
        }
        if (const auto rss = processMemoryKb(pid, "VmRSS");
            rss && *rss > residentBound(residentKb)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            run.overMemory = true;
            break;
        }
        pollfd p[2] = {{outOpen ? outFd : -1, POLLIN, 0}, {errOpen ? errFd : -1, POLLIN, 0}};
        ::poll(p, 2, 10);
        char chunk[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = ::read(p[i].fd, chunk, sizeof chunk);
            if (n > 0 && (i == 0 ? run.out : run.err).size() < 1024 * 1024)
                (i == 0 ? run.out : run.err).append(chunk, static_cast<std::size_t>(n));
            if (n == 0) (i == 0 ? outOpen : errOpen) = false;
        }
    }
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    ::close(outFd);
    ::close(errFd);
    return run;
}

// The threads of this process: its tasks in /proc.
std::size_t threadsNow() {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

LimitedRun start(const std::function<void()>& child, long residentKb,
                 std::chrono::milliseconds time) {
    // A helper thread an earlier case left to finish on its own (the general model's opening)
    // could hold a lock of the allocator at the fork: it is given time to end first.
    for (int waited = 0; threadsNow() > 1 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr);  // or the child writes what the test's own output holds unwritten
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        child();
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    return watch(pid, out[0], err[0], residentKb, time);
}

}  // namespace

void limitAddressSpace(std::size_t bytes) {
    if (sanitized) return;
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
}

LimitedRun runLimited(const std::function<int()>& body, std::size_t addressSpace, long residentKb,
                      std::chrono::milliseconds time) {
    return start(
        [&] {
            limitAddressSpace(addressSpaceNow() + addressSpace);
            const int status = body();
            std::fflush(nullptr);
            ::_exit(status);
        },
        residentKb, time);
}

LimitedRun runProgramLimited(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             std::size_t addressSpace, long residentKb,
                             std::chrono::milliseconds time) {
    // Made before the fork: between the fork and the start of the program, the child only
    // limits itself and starts it, as another thread may have held a lock at the fork.
    std::vector<std::string> strings;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(env.begin(), env.end(), [&](const auto& v) { return v.first == name; }))
            strings.push_back(entry);
    }
    for (const auto& [name, value] : env) strings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{VOXLINE_BINARY};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    return start(
        [&] {
            limitAddressSpace(addressSpace);
            ::execve(VOXLINE_BINARY, argv.data(), envp.data());
        },
        residentKb, time);
}

}  // namespace voxline::testing
