// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program under test on a pseudo-terminal of its own, with the test as the terminal: it
// writes keys, reads the output into a VtScreen, answers the program's start-up queries like
// the chosen kind of terminal, resizes, signals and waits for the exit.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_event.hpp"
#include "support/vt_screen.hpp"

namespace voxline {
// Key events in test failure messages: "key 0 59 mods 0 press", "shiftKey 0 release".
void PrintTo(const KeyEvent& e, std::ostream* os);
}  // namespace voxline

namespace voxline::testing {

// How the test's terminal answers the queries and which key bytes it sends.
enum class TerminalKind {
    Legacy,  // answers the device attributes only; keys as xterm sends them
    Kitty,   // answers the kitty keyboard query too; keys as kitty sends them with flags 11
    Dumb,    // answers nothing
};

struct PtyOptions {
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path workDir;                         // empty: the test's own
    std::vector<std::pair<std::string, std::string>> env;  // added to the test's environment
    int rows = 25;
    int columns = 80;
    TerminalKind terminal = TerminalKind::Legacy;
    std::size_t addressSpace = 0;  // bytes of address space the program may hold; 0 no limit
};

class PtyProcess {
  public:
    // Starts the program; throws std::runtime_error when it cannot be started.
    explicit PtyProcess(const PtyOptions& options);
    // Kills the program if it still runs.
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    void write(std::string_view bytes);
    // Writes more than the pseudo-terminal holds, reading the program's output meanwhile so
    // that neither side blocks the other. False when the program stopped reading for timeoutMs.
    bool writeWhileReading(std::string_view bytes, int timeoutMs);
    // Writes the bytes of keys in the test notation ("t<space><enter>") for this terminal kind.
    void type(std::string_view notation);
    // Reads output until done() holds or timeoutMs pass; true when done() held.
    bool readUntil(const std::function<bool()>& done, int timeoutMs);
    // True when the screen as read so far holds the text on one of its rows.
    bool shows(std::string_view text) const;
    // Reads until the text (UTF-8) is somewhere on the screen.
    bool waitForText(std::string_view text, int timeoutMs);
    // Reads whatever arrives within ms.
    void readFor(int ms);
    // Reads until no byte has come for settleMs, or timeoutMs pass; false on the timeout.
    // lastByteAt() then tells when the last of them was read.
    bool readUntilQuiet(int settleMs, int timeoutMs);
    // When the last chunk of output was read from the pseudo-terminal.
    std::chrono::steady_clock::time_point lastByteAt() const { return lastByteAt_; }

    VtScreen& screen() { return screen_; }
    const std::string& output() const { return output_; }
    // Sets the pseudo-terminal's size, which sends the program SIGWINCH.
    void resize(int rows, int columns);
    void signal(int sig);
    // The wait status once the program has ended, or nothing after timeoutMs.
    std::optional<int> waitExit(int timeoutMs);
    pid_t pid() const { return pid_; }
    // The program's peak resident memory in kB, once waitExit has seen it end.
    std::optional<long> peakMemoryKb() const { return peakKb_; }
    int masterFd() const { return master_; }

  private:
    // Reads one chunk within timeoutMs; false when nothing came.
    bool readChunk(int timeoutMs);
    void answerQueries();

    TerminalKind kind_;
    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::optional<long> peakKb_;
    bool eof_ = false;
    VtScreen screen_;
    std::string output_;
    std::chrono::steady_clock::time_point lastByteAt_{};
    int kittyAnswered_ = 0, deviceAnswered_ = 0;
};

// Words, digits, a full stop, ENTER and BACKSPACE over and over, as a terminal of this kind
// sends them, to at least the given size: a flood of keys.
std::string keyFlood(TerminalKind kind, std::size_t bytes);

// A memory figure of a running process from /proc/<pid>/status, in kB ("VmHWM", "VmRSS").
std::optional<long> processMemoryKb(pid_t pid, std::string_view field);

// The bytes a terminal of this kind sends for keys in the test notation. A legacy terminal
// sends no releases, and asking it for a key pressed alone throws std::invalid_argument.
std::string terminalBytes(std::string_view notation, TerminalKind kind);

}  // namespace voxline::testing
