// SPDX-License-Identifier: GPL-3.0-or-later
// Runs socat as a child process and reads the synthesizer's end with poll(2) and deadlines,
// so that no test can hang on a pseudo-terminal that stays quiet.
#include "support/pty_pair.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// Starts socat on two linked pseudo-terminals and lets a test act on both ends. The constructor
// makes a temporary directory, spawns socat with its log there, and polls until both links open.
// The read helpers all go through readFar, whose non-blocking descriptor and deadline bound each
// wait. fillDevice depends on the same non-blocking mode at the device end, and stop, resume and
// kill act on the child through pid_, which is -1 once there is no child left to signal.
extern char** environ;

namespace voxline::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Gives -1 while the link is not there yet, which the constructor takes as a reason to try again.
// O_NONBLOCK makes an empty read or a full write return EAGAIN instead of hanging, and O_NOCTTY
// keeps the terminal from becoming the test's controlling one.
int openEnd(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Rounds up, so 0.3 ms left gives 1 and a result of 0 always means that the deadline has passed.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string logOf(const fs::path& log) {
    std::ostringstream out;
    out << "socat log:\n";
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f)) out << buf;
        std::fclose(f);
    }
    return out.str();
}

}  // namespace

bool PtyPair::socatAvailable() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string d;
    // Empty entries of PATH are skipped, so the current directory is not searched through them.
    while (std::getline(dirs, d, ':')) {
        if (!d.empty() && ::access((fs::path(d) / "socat").c_str(), X_OK) == 0) return true;
    }
    return false;
}

PtyPair::PtyPair() {
    std::string pattern = (fs::temp_directory_path() / "voxline-pty-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    dir_ = pattern;
    devicePath_ = (dir_ / "com1").string();
    farPath_ = (dir_ / "synth").string();
    const std::string log = (dir_ / "socat.log").string();

    std::vector<std::string> args = {"socat", "-d", "-d", "pty,raw,echo=0,link=" + devicePath_,
                                     "pty,raw,echo=0,link=" + farPath_};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error joins standard output in the log, so this must come after descriptor 1 is
    // opened.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = ::posix_spawnp(&pid_, "socat", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is made from spawned and not
    // from errno.
    if (spawned != 0) {
        pid_ = -1;
        fs::remove_all(dir_);
        throw std::runtime_error(std::string("cannot start socat: ") + std::strerror(spawned));
    }

    // socat makes the links once both pseudo-terminals are set up.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (deviceFd_ < 0 || farFd_ < 0) {
        if (deviceFd_ < 0) deviceFd_ = openEnd(devicePath_);
        if (farFd_ < 0) farFd_ = openEnd(farPath_);
        if (deviceFd_ >= 0 && farFd_ >= 0) break;
        // Asking for the child's state as well ends the wait at once when socat exits early,
        // instead of after the full five seconds.
        if (Clock::now() >= deadline || ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            // The log is read before its directory is removed. The destructor does not run for a
            // constructor that throws, so everything is released here by hand.
            const std::string why = "socat did not come up\n" + logOf(log);
            kill();
            if (deviceFd_ >= 0) ::close(deviceFd_);
            if (farFd_ >= 0) ::close(farFd_);
            fs::remove_all(dir_);
            throw std::runtime_error(why);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The synthesizer's end takes every byte as it comes.
    termios t{};
    if (::tcgetattr(farFd_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(farFd_, TCSANOW, &t);
    }
}

PtyPair::~PtyPair() {
    kill();
    if (deviceFd_ >= 0) ::close(deviceFd_);
    if (farFd_ >= 0) ::close(farFd_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Tries a read before it looks at the clock, so bytes already waiting are returned even with a
// timeout of zero. It never takes more than count, and returns fewer on a timeout or a hang-up.
std::string PtyPair::readFar(std::size_t count, std::chrono::milliseconds timeout) {
    std::string got;
    const Clock::time_point deadline = Clock::now() + timeout;
    char buf[4096];
    while (got.size() < count) {
        const ssize_t n = ::read(farFd_, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) {
            got.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;  // the pair went away
        const int wait = millisecondsUntil(deadline);
        if (wait == 0) break;
        pollfd p{farFd_, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0 && Clock::now() >= deadline) break;
        // A hang-up counts only when no input is left with it; otherwise the next read fetches the
        // remaining bytes first.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL) && !(p.revents & POLLIN)) break;
    }
    return got;
}

// Takes one byte at a time, so whatever follows last stays in the terminal for the next read. All
// the single reads share one deadline.
std::string PtyPair::readFarThrough(char last, std::chrono::milliseconds timeout) {
    std::string got;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (got.empty() || got.back() != last) {
        const int left = millisecondsUntil(deadline);
        if (left == 0) break;
        const std::string one = readFar(1, std::chrono::milliseconds(left));
        if (one.empty()) break;
        got += one;
    }
    return got;
}

std::string PtyPair::readFarUntilQuiet(std::chrono::milliseconds quiet) {
    std::string got;
    for (;;) {
        // The count can never be reached, so a live pair is read for the whole window. With quiet
        // at 100 ms and one byte after 30 ms, the first window ends at 100 ms and the empty second
        // one at 200 ms.
        const std::string more = readFar(std::string::npos, quiet);
        if (more.empty()) return got;
        got += more;
    }
}

std::size_t PtyPair::fillDevice() {
    // The kernel moves written bytes on to the other side's buffer a moment later, which makes
    // room again; the device is full when a pause brings no more room.
    const std::string block(512, 'f');
    std::size_t total = 0;
    for (;;) {
        std::size_t round = 0;
        for (;;) {
            const ssize_t n = ::write(deviceFd_, block.data(), block.size());
            if (n > 0) {
                round += static_cast<std::size_t>(n);
            } else if (!(n < 0 && errno == EINTR)) {
                break;
            }
        }
        // A round without a single byte accepted, the first or one after a pause, means full.
        if (round == 0) return total;
        total += round;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void PtyPair::stop() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PtyPair::resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PtyPair::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // Forgetting the reaped child makes a second kill, stop or resume do nothing, rather than
    // signal a process that has since been given the same number.
    pid_ = -1;
}

}  // namespace voxline::testing
