// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/virtual_console.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <linux/vt.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/cp437.hpp"

namespace voxline::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Returns false only when the file cannot be opened. A read error other than EINTR ends the loop
// like the end of the file, so callers check the size of what they got.
bool readAll(const std::filesystem::path& p, std::string& out) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

void appendUtf8(std::string& out, char32_t cp) {
    terminal::appendUtf8(out, cp);
}

}  // namespace

std::string ConsoleScreen::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns; ++c) appendUtf8(s, cell(row, c).ch);
    return s;
}

// Searches row by row, so text that runs over a row's end is not found.
std::optional<std::pair<int, int>> ConsoleScreen::find(std::string_view text) const {
    for (int r = 1; r <= rows; ++r) {
        const std::string row = rowText(r);
        const std::size_t at = row.find(text);
        if (at == std::string::npos) continue;
        // The column counts characters, not bytes.
        int column = 1;
        // Continuation bytes (10xxxxxx) are skipped: after one three-byte character the match is
        // at byte 3, but only one byte counts, which gives column 2.
        for (std::size_t i = 0; i < at; ++i)
            if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++column;
        return std::make_pair(r, column);
    }
    return std::nullopt;
}

bool ConsoleScreen::contains(std::string_view text) const {
    return find(text).has_value();
}

std::string ConsoleScreen::dump() const {
    std::string s;
    for (int r = 1; r <= rows; ++r) s += rowText(r) + "\n";
    return s;
}

std::unique_ptr<VirtualConsole> VirtualConsole::acquire(std::string& why) {
    const int tty0 = ::open("/dev/tty0", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty0 < 0) {
        why = std::string("no virtual consoles here: /dev/tty0 cannot be opened: ") +
              std::strerror(errno);
        return nullptr;
    }
    // Tests that run at once take turns between the question and the opening.
    const int lock =
        ::open("/tmp/voxline-virtual-console.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // VT_OPENQRY only reports a free number and reserves nothing. The lock is held until the
    // console is open, or two tests could be given the same one.
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // Zeroed, so that if VT_GETSTATE fails v_active is 0, which no number above 0 equals.
    vt_stat state{};
    int number = -1;
    ::ioctl(tty0, VT_GETSTATE, &state);
    if (::ioctl(tty0, VT_OPENQRY, &number) != 0 || number <= 0) {
        why = "no virtual console is free";
    } else if (number == state.v_active) {
        why = "the only free console is the one in the foreground";
        // Makes the opening below be skipped, so the function ends with nullptr and this reason.
        number = -1;
    }
    int fd = -1;
    if (number > 0) {
        const std::string path = "/dev/tty" + std::to_string(number);
        fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) why = path + " cannot be opened: " + std::strerror(errno);
    }
    // Closing the descriptor also releases the lock. By now the console is open, so VT_OPENQRY no
    // longer offers it to others.
    if (lock >= 0) ::close(lock);
    ::close(tty0);
    if (fd < 0) return nullptr;
    // The constructor is private, so std::make_unique cannot reach it. The new object takes over
    // fd and closes it in its destructor.
    return std::unique_ptr<VirtualConsole>(new VirtualConsole(number, fd));
}

VirtualConsole::~VirtualConsole() {
    ::close(fd_);
    if (!nodeDir_.empty()) std::filesystem::remove_all(nodeDir_);
}

// Prefers the system's device node and otherwise makes one with major 7 and the given minor. The
// result of mknod is not looked at here: a node that could not be made shows up when readAll fails
// to open it.
std::filesystem::path VirtualConsole::node(const char* kind, int minor) const {
    const std::filesystem::path dev = std::string("/dev/") + kind + std::to_string(number_);
    if (std::filesystem::exists(dev)) return dev;
    // No device node made for it yet: one of our own, for the console's screen memory.
    if (nodeDir_.empty()) {
        // Process id and console number in the name keep tests that run at once out of each
        // other's directory. The destructor removes it.
        nodeDir_ = std::filesystem::temp_directory_path() /
                   ("voxline-vcs-" + std::to_string(::getpid()) + "-" + std::to_string(number_));
        std::filesystem::create_directories(nodeDir_);
    }
    const std::filesystem::path own = nodeDir_ / dev.filename();
    if (!std::filesystem::exists(own)) ::mknod(own.c_str(), S_IFCHR | 0600, makedev(7, minor));
    return own;
}

int VirtualConsole::openNow() const {
    // Opened anew each time: when the program's session ends, the console is hung up and every
    // descriptor opened before is dead.
    return ::open(path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// TIOCSTI takes one byte per call, hence the loop. The bytes arrive as if typed, so key codes
// should come from keyDown, keyUp or keyTap when the keyboard is in medium-raw mode.
void VirtualConsole::inject(std::string_view bytes) const {
    const int fd = openNow();
    for (char c : bytes) ::ioctl(fd, TIOCSTI, &c);
    ::close(fd);
}

// Gives a screen of 0 rows when the console cannot be read, in which find and contains match
// nothing, so the waiting methods simply try again.
ConsoleScreen VirtualConsole::screen() const {
    ConsoleScreen s;
    std::string attrs, chars;
    // /dev/vcsaN: rows, columns, cursor column and row from 0, then character and attribute.
    if (!readAll(node("vcsa", 128 + number_), attrs) || attrs.size() < 4) return s;
    s.rows = static_cast<unsigned char>(attrs[0]);
    s.columns = static_cast<unsigned char>(attrs[1]);
    s.cursorColumn = static_cast<unsigned char>(attrs[2]) + 1;
    s.cursorRow = static_cast<unsigned char>(attrs[3]) + 1;
    const std::size_t cells =
        static_cast<std::size_t>(s.rows) * static_cast<std::size_t>(s.columns);
    // For 80x25 this asks for 4 + 2 * 2000 = 4004 bytes. A shorter read gives an empty screen
    // rather than one filled in part.
    if (attrs.size() < 4 + 2 * cells) return ConsoleScreen{};
    // /dev/vcsuN: each character as a 32-bit Unicode value.
    const bool unicode = readAll(node("vcsu", 64 + number_), chars) && chars.size() >= 4 * cells;
    s.cells.resize(cells);
    for (std::size_t i = 0; i < cells; ++i) {
        // The low four bits are the foreground and the next three the background: 0x1F is 15 on 1.
        // The top bit is left out of both.
        const auto attr = static_cast<unsigned char>(attrs[4 + 2 * i + 1]);
        s.cells[i].fg = attr & 15;
        s.cells[i].bg = (attr >> 4) & 7;
        // Without the Unicode device the cell keeps the byte from the vcsa device, which is a
        // glyph number and may differ from the character's code point.
        char32_t ch = static_cast<unsigned char>(attrs[4 + 2 * i]);
        if (unicode) std::memcpy(&ch, chars.data() + 4 * i, 4);
        s.cells[i].ch = ch;
    }
    return s;
}

// Tests the screen before the clock, so even a timeout of 0 reads it once.
bool VirtualConsole::waitScreen(const std::function<bool(const ConsoleScreen&)>& done,
                                int timeoutMs, int pollUs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (done(screen())) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(pollUs));
    }
}

bool VirtualConsole::waitText(std::string_view text, int timeoutMs) const {
    return waitScreen([&](const ConsoleScreen& s) { return s.contains(text); }, timeoutMs);
}

// A console that cannot be opened also ends in nothing, since the ioctl fails on descriptor -1.
// termiosModes works the same way.
std::optional<int> VirtualConsole::keyboardMode() const {
    const int fd = openNow();
    long mode = 0;
    const bool known = ::ioctl(fd, KDGKBMODE, &mode) == 0;
    ::close(fd);
    if (!known) return std::nullopt;
    return static_cast<int>(mode);
}

std::optional<std::pair<unsigned, unsigned>> VirtualConsole::termiosModes() const {
    const int fd = openNow();
    termios t{};
    const bool known = ::tcgetattr(fd, &t) == 0;
    ::close(fd);
    if (!known) return std::nullopt;
    return std::make_pair(static_cast<unsigned>(t.c_lflag), static_cast<unsigned>(t.c_iflag));
}

// Codes from 128 up take three bytes: a zero, the high seven bits and the low seven bits, the last
// two with bit 7 set. Code 200 gives 00 81 C8. The braces build the string from a list of
// characters, so the leading zero is kept.
std::string keyDown(int code) {
    if (code < 128) return std::string(1, static_cast<char>(code));
    return std::string{'\0', static_cast<char>(0x80 | (code >> 7)),
                       static_cast<char>(0x80 | (code & 0x7f))};
}

// A release sets bit 7 of the first byte: code 30 gives 9E, and code 200 gives 80 81 C8.
std::string keyUp(int code) {
    if (code < 128) return std::string(1, static_cast<char>(0x80 | code));
    return std::string{static_cast<char>(0x80), static_cast<char>(0x80 | (code >> 7)),
                       static_cast<char>(0x80 | (code & 0x7f))};
}

std::string keyTap(int code) {
    return keyDown(code) + keyUp(code);
}

// Forks and prepares the console in the child. The parent returns at once, so failures there show
// only as exit statuses through waitExit: 126 when a step before the exec fails, 127 when the exec
// does.
ConsoleProgram::ConsoleProgram(const VirtualConsole& vt, const std::vector<std::string>& args,
                               const std::filesystem::path& workDir,
                               const std::vector<std::pair<std::string, std::string>>& env,
                               bool jobControl) {
    const std::string path = vt.path();
    std::vector<std::string> argv = {VOXLINE_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::setsid();
        // Must follow setsid: only a session leader without a controlling terminal can take this
        // console as its own with TIOCSCTTY.
        const int fd = ::open(path.c_str(), O_RDWR);
        if (fd < 0) ::_exit(126);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // A descriptor of 0 to 2 is itself one of the standard streams and must stay open.
        if (fd > 2) ::close(fd);
        // Both sides call setpgid, so the group exists whichever runs first. The job ignores
        // SIGTTOU while it takes the foreground, because a background group that calls tcsetpgrp
        // would be stopped; the default is put back before exec, as an ignored signal stays
        // ignored in the new program.
        if (jobControl) {
            const pid_t job = ::fork();
            if (job < 0) ::_exit(126);
            if (job > 0) {
                // The shell's part: the job in the foreground, and its end passed on.
                ::setpgid(job, job);
                int status = 0;
                // Without WUNTRACED this returns only when the job ends, so a stopped job leaves
                // its parent waiting. A job killed by signal 9 is passed on as 128 + 9 = 137.
                while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
                }
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            }
            ::setpgid(0, 0);
            ::signal(SIGTTOU, SIG_IGN);
            ::tcsetpgrp(0, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
        }
        if (::chdir(workDir.c_str()) != 0) ::_exit(126);
        ::unsetenv("VOXLINE_UI");
        // Applied after the unsetenv, so a test can still set VOXLINE_UI itself.
        for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
        // Holds pointers into argv's strings, which must stay unchanged until execv. The null
        // pointer ends the list.
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        ::execv(cargv[0], cargv.data());
        ::_exit(127);
    }
}

ConsoleProgram::~ConsoleProgram() {
    // A known status means the process has been reaped, and its pid may by now belong to another.
    if (status_) return;
    // The child goes first, while it can still be found through its parent. The parent then gets
    // five seconds after SIGTERM before SIGKILL.
    if (const auto child = programPid(0)) ::kill(*child, SIGKILL);
    ::kill(pid_, SIGTERM);
    if (!waitExit(5000)) {
        ::kill(pid_, SIGKILL);
        waitExit(5000);
    }
}

// Opens the file anew on each pass to see the current list. A timeout of 0 looks exactly once,
// which the destructor relies on.
std::optional<pid_t> childOf(pid_t pid, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::string file =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    for (;;) {
        std::ifstream in(file);
        pid_t child = 0;
        if (in >> child && child > 0) return child;
        if (Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Looks one level down only: with jobControl this is the job forked in the constructor.
std::optional<pid_t> ConsoleProgram::programPid(int timeoutMs) const {
    return childOf(pid_, timeoutMs);
}

// A process can be reaped only once, so the status is kept for later calls. It is the raw wait
// status, to be taken apart with WIFEXITED and its kin. An error from waitpid gives nothing
// without waiting for the timeout.
std::optional<int> ConsoleProgram::waitExit(int timeoutMs) {
    if (status_) return status_;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            status_ = status;
            return status_;
        }
        if (r < 0 || Clock::now() >= end) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {

// The state letter of /proc/<pid>/stat, or 0 when the process is gone.
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    // The name stands in parentheses and may itself hold spaces or ")", so the last one is sought:
    // in "812 (a) b) S 1" the state is two characters after it.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

bool waitForState(pid_t pid, int timeoutMs, bool (*reached)(char)) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (reached(processState(pid))) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

// A zombie counts as gone because it has ended and only waits for its parent to reap it.
bool processGone(pid_t pid, int timeoutMs) {
    return waitForState(pid, timeoutMs, [](char s) { return s == 0 || s == 'Z'; });
}

// A process that has ended reads as 0 or "Z", never "T", so the wait then runs to its timeout and
// gives false.
bool processStopped(pid_t pid, int timeoutMs) {
    return waitForState(pid, timeoutMs, [](char s) { return s == 'T'; });
}

}  // namespace voxline::testing
