// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The signals a terminal program must answer: stop requests, job control and resizes arrive
// through a pipe that poll(2) watches, and a crash puts the terminal back before the process
// dies.
#include <termios.h>

#include <csignal>
#include <string_view>
#include <utility>
#include <vector>

namespace voxline::terminal {

class TerminalSignals {
  public:
    // Catches into the pipe every signal whose default would end the program (SIGTERM, SIGINT,
    // SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, the real-time signals and the other
    // quiet ones, SIGTRAP and SIGSYS as another process sends them), the job-control signals
    // SIGTSTP and SIGCONT, and SIGWINCH; the crash signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
    // SIGILL, and SIGTRAP and SIGSYS raised by the kernel) get the emergency restore.
    // A signal ignored when the program started (nohup, a shell without job control) stays
    // ignored, and so do SIGXFSZ, which makes a save fail instead of ending the program, and
    // SIGPIPE, which makes a write to a vanished reader fail with EPIPE.
    // One instance at a time.
    TerminalSignals();
    ~TerminalSignals();
    // Puts the earlier handlers back; the pipe stays open but no longer fills.
    void release();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // The pipe's read end; readable when a signal came.
    int fd() const { return readFd_; }
    // The signals that came since the last call, oldest first, those kept by takeContinue()
    // first of all.
    std::vector<int> take();
    // Whether a SIGCONT came since the last look. The job-control signals are taken; any
    // other stays for the next take().
    bool takeContinue();
    // Signals kept by takeContinue() wait for take(): the pipe no longer tells of them.
    bool holding() const { return !held_.empty(); }
    // Takes the signals that came and returns the first that asks the program to end, or 0;
    // job control and resizes among them are dropped.
    int takeEndingSignal();
    // Stops the process as SIGTSTP does by default, and returns once it is continued (at once
    // when its process group is orphaned, which job control may not stop).
    void stopProcess();
    // What a crash restores: writes resetBytes to outputFd and sets inputFd to saved, and on a
    // virtual console first gives its keyboard back the mode keyboardMode (-1: none to give).
    void armEmergencyRestore(int inputFd, int outputFd, const termios& saved,
                             std::string_view resetBytes, int keyboardMode = -1);
    void disarmEmergencyRestore();

  private:
    int readFd_ = -1;
    int writeFd_ = -1;
    bool installed_ = false;
    std::vector<int> held_;
    std::vector<std::pair<int, struct sigaction>> old_;  // what was there before, to give back
};

}  // namespace voxline::terminal
