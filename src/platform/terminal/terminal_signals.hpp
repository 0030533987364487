#pragma once
// The signals a terminal program must answer: stop requests and resizes arrive through a pipe
// that poll(2) watches, and a crash puts the terminal back before the process dies.
#include <termios.h>

#include <csignal>
#include <string_view>
#include <vector>

namespace voxline::terminal {

class TerminalSignals {
  public:
    // Catches SIGINT, SIGTERM, SIGHUP and SIGWINCH into the pipe, and the crash signals
    // (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) for the emergency restore. One instance at a time.
    TerminalSignals();
    ~TerminalSignals();
    // Puts the earlier handlers back; the pipe stays open but no longer fills.
    void release();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The pipe's read end; readable when a signal came.
    int fd() const { return readFd_; }
    // The signals that came since the last call, oldest first.
    std::vector<int> take();
    // What a crash restores: writes resetBytes to outputFd and sets inputFd to saved.
    void armEmergencyRestore(int inputFd, int outputFd, const termios& saved,
                             std::string_view resetBytes);
    void disarmEmergencyRestore();

  private:
    static constexpr int caught[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};
    static constexpr int fatal[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
    int readFd_ = -1;
    int writeFd_ = -1;
    bool installed_ = false;
    struct sigaction oldCaught_[std::size(caught)]{};
    struct sigaction oldFatal_[std::size(fatal)]{};
};

}  // namespace voxline::terminal
