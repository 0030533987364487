// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A free Linux virtual console for a test, and the real program started on it as its
// controlling terminal: key codes injected as the keyboard driver would queue them in
// medium-raw mode (TIOCSTI), the screen read back from /dev/vcsaN and /dev/vcsuN, and the
// keyboard mode read with KDGKBMODE. The console in the foreground is never touched.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voxline::testing {

struct ConsoleCell {
    char32_t ch = U' ';
    int fg = 7;
    int bg = 0;
};

struct ConsoleScreen {
    int rows = 0, columns = 0;
    int cursorRow = 0, cursorColumn = 0;  // from 1
    std::vector<ConsoleCell> cells;
    const ConsoleCell& cell(int row, int column) const {
        return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
    }
    // The row's characters in UTF-8.
    std::string rowText(int row) const;
    bool contains(std::string_view text) const;
    // The rows and column where text first appears (from 1), or nothing.
    std::optional<std::pair<int, int>> find(std::string_view text) const;
    std::string dump() const;
};

class VirtualConsole {
  public:
    // A console no one uses, held open for the test; nothing when there is none (or no
    // /dev/tty0, or no right to it). why says which.
    static std::unique_ptr<VirtualConsole> acquire(std::string& why);
    ~VirtualConsole();
    VirtualConsole(const VirtualConsole&) = delete;
    VirtualConsole& operator=(const VirtualConsole&) = delete;

    int number() const { return number_; }
    std::string path() const { return "/dev/tty" + std::to_string(number_); }
    // Queues the bytes as the console's input.
    void inject(std::string_view bytes) const;
    ConsoleScreen screen() const;
    // Reads the screen every pollUs until done holds or timeoutMs pass; true when it held. A
    // benchmark reads often, so that its figure is not its own interval.
    bool waitScreen(const std::function<bool(const ConsoleScreen&)>& done, int timeoutMs,
                    int pollUs = 5000) const;
    bool waitText(std::string_view text, int timeoutMs) const;
    std::optional<int> keyboardMode() const;
    // The console's local modes (c_lflag) and input modes (c_iflag), or nothing.
    std::optional<std::pair<unsigned, unsigned>> termiosModes() const;

  private:
    VirtualConsole(int number, int fd) : number_(number), fd_(fd) {}
    std::filesystem::path node(const char* kind, int minor) const;
    int openNow() const;

    int number_;
    int fd_;  // held open, so that the console stays taken for the test
    mutable std::filesystem::path nodeDir_;
};

// The medium-raw bytes of a key code going down and coming up.
std::string keyDown(int code);
std::string keyUp(int code);
std::string keyTap(int code);

// The program on the console: setsid, the console opened as the controlling terminal, exec.
class ConsoleProgram {
  public:
    // With jobControl, the program runs as a job-control shell runs a job: in a process group
    // of its own, in the foreground of the console, under a parent in the console's session
    // (the shell's part), so that a stop signal really stops it. The started process is then
    // that parent, which ends with the status of the supervising parent.
    ConsoleProgram(const VirtualConsole& vt, const std::vector<std::string>& args,
                   const std::filesystem::path& workDir,
                   const std::vector<std::pair<std::string, std::string>>& env,
                   bool jobControl = false);
    // Kills what still runs.
    ~ConsoleProgram();
    ConsoleProgram(const ConsoleProgram&) = delete;
    ConsoleProgram& operator=(const ConsoleProgram&) = delete;

    // The process started: the supervising parent.
    pid_t pid() const { return pid_; }
    // Its child that runs the program, once it is there; nothing after timeoutMs.
    std::optional<pid_t> programPid(int timeoutMs) const;
    // The wait status of the started process, or nothing after timeoutMs.
    std::optional<int> waitExit(int timeoutMs);

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The first child of the process, once it is there; nothing after timeoutMs.
std::optional<pid_t> childOf(pid_t pid, int timeoutMs);

// True when the process with this pid is gone (or a zombie), within timeoutMs.
bool processGone(pid_t pid, int timeoutMs);
// True when the process with this pid is stopped, within timeoutMs.
bool processStopped(pid_t pid, int timeoutMs);

}  // namespace voxline::testing
