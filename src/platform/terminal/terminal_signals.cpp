// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "platform/ending_signals.hpp"
#include "platform/errors.hpp"
#include "platform/helper_fault.hpp"
#include "platform/parent_watch.hpp"
#include "platform/stop_request.hpp"

namespace voxline::terminal {

namespace {

// Shared with the handlers, which may use nothing but these plain values.
volatile sig_atomic_t pipeWriteFd = -1;

struct EmergencyRestore {
    volatile sig_atomic_t armed = 0;
    int inputFd = -1;
    int outputFd = -1;
    termios saved{};
    int keyboardMode = -1;
    char bytes[64]{};
    std::size_t length = 0;
};
EmergencyRestore emergency;

void noteHangUp() {
    const int fd = pipeWriteFd;
    if (fd >= 0) {
        const unsigned char b = SIGHUP;
        [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
    }
    noteStopRequest(SIGHUP);
}

void onRequest(int sig) {
    const int savedErrno = errno;
    const int fd = pipeWriteFd;
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(sig);
        [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
    }
    // A long load waits for no input, so it looks at this note instead of the pipe. Job
    // control and resizes are no requests to stop.
    if (sig != SIGWINCH && sig != SIGTSTP && sig != SIGCONT) noteStopRequest(sig);
    // The kernel's word that the parent watched is gone: a hang-up.
    if (sig == SIGCONT && parentGone()) noteHangUp();
    errno = savedErrno;
}

// Only ioctl(2), write(2), tcsetattr(3) and sigaction(2) here: all async-signal-safe.
void onFatal(int sig) {
    if (emergency.armed) {
        emergency.armed = 0;
        if (emergency.keyboardMode >= 0)
            ::ioctl(emergency.inputFd, KDSKBMODE,
                    static_cast<unsigned long>(emergency.keyboardMode));
        [[maybe_unused]] ssize_t n = ::write(emergency.outputFd, emergency.bytes, emergency.length);
        ::tcsetattr(emergency.inputFd, TCSANOW, &emergency.saved);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);  // delivered with the default action once this handler returns
}

constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// A fault the kernel raised on a helper thread is asked of the main thread as a request to
// end, which saves and hands the terminal back and then ends the process of this signal; the
// thread waits here meanwhile. Any other crash, or one the main thread does not come for,
// restores the terminal at once and dies.
void onCrash(int sig, siginfo_t* info, void*) {
    const int fd = pipeWriteFd;
    if (info != nullptr && info->si_code > 0 && fd >= 0 && !onMainThread() &&
        noteHelperFault(sig)) {
        const unsigned char b = static_cast<unsigned char>(sig);
        [[maybe_unused]] ssize_t n = ::write(fd, &b, 1);
        noteStopRequest(sig);
        awaitTheMainThread();
    }
    onFatal(sig);
}

// A request, or for SIGTRAP and SIGSYS raised by the kernel (si_code above 0: a breakpoint, a
// system call refused) the crash they tell of; kill(2) and its kin send codes of 0 and below.
void onRequestOrTrap(int sig, siginfo_t* info, void*) {
    if ((sig == SIGTRAP || sig == SIGSYS) && info != nullptr && info->si_code > 0) {
        onFatal(sig);
        return;
    }
    onRequest(sig);
}

// The signals that end the program, and those that stop or continue it or tell of a resize:
// all of them are answered by the program's own loop.
std::vector<int> requestSignals() {
    std::vector<int> sigs = endingSignals();
    sigs.insert(sigs.end(), {SIGTSTP, SIGCONT, SIGWINCH});
    return sigs;
}

// Installs sa unless the signal was ignored when the program started; keeps what was there
// before.
void install(int sig, struct sigaction sa, std::vector<std::pair<int, struct sigaction>>& old) {
    struct sigaction before {};
    if (::sigaction(sig, nullptr, &before) != 0) return;
    if (before.sa_handler == SIG_IGN && sig != SIGCONT && sig != SIGWINCH) return;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags |= SA_RESTART;
    if (::sigaction(sig, &sa, nullptr) == 0) old.emplace_back(sig, before);
}

struct sigaction handledBy(void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO;
    return sa;
}

}  // namespace

TerminalSignals::TerminalSignals() {
    if (pipeWriteFd >= 0) throw VoxlineError("a terminal front-end is already active");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw VoxlineError(std::string("cannot create the signal pipe: ") + std::strerror(errno));
    readFd_ = fds[0];
    writeFd_ = fds[1];
    pipeWriteFd = writeFd_;
    for (int sig : requestSignals()) install(sig, handledBy(onRequestOrTrap), old_);
    for (int sig : crashSignals) install(sig, handledBy(onCrash), old_);
    installed_ = true;
    // A parent that went before the handlers were there.
    if (parentGone()) noteHangUp();
}

TerminalSignals::~TerminalSignals() {
    release();
    ::close(readFd_);
    ::close(writeFd_);
}

void TerminalSignals::release() {
    if (!installed_) return;
    installed_ = false;
    disarmEmergencyRestore();
    for (const auto& [sig, before] : old_) ::sigaction(sig, &before, nullptr);
    old_.clear();
    pipeWriteFd = -1;
}

std::vector<int> TerminalSignals::take() {
    std::vector<int> sigs = std::exchange(held_, {});
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(readFd_, buf, sizeof buf);
        if (n <= 0) break;
        sigs.insert(sigs.end(), buf, buf + n);
    }
    return sigs;
}

bool TerminalSignals::takeContinue() {
    bool continued = false;
    for (int sig : take()) {
        if (sig == SIGCONT) continued = true;
        if (sig != SIGCONT && sig != SIGTSTP) held_.push_back(sig);
    }
    return continued;
}

int TerminalSignals::takeEndingSignal() {
    int ending = 0;
    for (int sig : take())
        if (ending == 0 && sig != SIGWINCH && sig != SIGTSTP && sig != SIGCONT) ending = sig;
    return ending;
}

void TerminalSignals::stopProcess() {
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGTSTP, &dfl, &ours);
    ::raise(SIGTSTP);  // the process stops here until SIGCONT
    ::sigaction(SIGTSTP, &ours, nullptr);
}

void TerminalSignals::armEmergencyRestore(int inputFd, int outputFd, const termios& saved,
                                          std::string_view resetBytes, int keyboardMode) {
    emergency.armed = 0;
    emergency.keyboardMode = keyboardMode;
    emergency.inputFd = inputFd;
    emergency.outputFd = outputFd;
    emergency.saved = saved;
    emergency.length = std::min(resetBytes.size(), sizeof emergency.bytes);
    std::memcpy(emergency.bytes, resetBytes.data(), emergency.length);
    emergency.armed = 1;
}

void TerminalSignals::disarmEmergencyRestore() {
    emergency.armed = 0;
}

}  // namespace voxline::terminal
