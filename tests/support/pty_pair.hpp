// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pair of connected pseudo-terminals made by socat: the program opens one end as its serial
// port, and the test reads the other end in the synthesizer's place.
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

namespace voxline::testing {

class PtyPair {
  public:
    // True when a socat program can be found on PATH.
    static bool socatAvailable();

    // Starts socat in a fresh temporary directory and waits until both ends exist and open.
    // Throws std::runtime_error when it does not come up within a few seconds.
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The end the program opens as its COM port: <dir>/com1.
    const std::string& devicePath() const { return devicePath_; }
    // The synthesizer's end: <dir>/synth.
    const std::string& farPath() const { return farPath_; }
    const std::filesystem::path& dir() const { return dir_; }

    // The helper's own descriptor on the device end. Holding it open keeps the pseudo-terminal
    // alive between the program's opens (socat ends when the last one closes); tests can read
    // the line attributes through it.
    int deviceFd() const { return deviceFd_; }

    // Reads at the synthesizer's end until `count` bytes have arrived or `timeout` has passed.
    std::string readFar(std::size_t count, std::chrono::milliseconds timeout);
    // Reads at the synthesizer's end up to and including the first `last` byte, or until the
    // timeout.
    std::string readFarThrough(char last, std::chrono::milliseconds timeout);
    // Reads at the synthesizer's end until nothing more arrives for `quiet`.
    std::string readFarUntilQuiet(std::chrono::milliseconds quiet);

    // Writes at the device end until it takes no more (socat stopped); returns the bytes.
    std::size_t fillDevice();

    void stop();    // SIGSTOP: socat stops carrying bytes, so the device end fills up
    void resume();  // SIGCONT
    void kill();    // SIGKILL and reap: both pseudo-terminals go away
    pid_t pid() const { return pid_; }

  private:
    std::filesystem::path dir_;
    std::string devicePath_;
    std::string farPath_;
    pid_t pid_ = -1;
    int deviceFd_ = -1;
    int farFd_ = -1;
};

}  // namespace voxline::testing
