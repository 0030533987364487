// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pty_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

#include "platform/cp437.hpp"
#include "platform/keyboard.hpp"
#include "support/key_notation.hpp"
#include "support/limited_child.hpp"

namespace voxline {
// Runs a program on a pseudo-terminal and plays the terminal for it. Key notation is parsed into
// events and encoded as kitty or legacy bytes, which are written to the master side. Output comes
// back through readChunk alone, which stores it, feeds the emulated screen and answers the
// terminal queries found there, so a program waiting for an answer moves on only while the test is
// in one of the reading or waiting methods. The printer here shows key events as numbers in test
// failures.
void PrintTo(const KeyEvent& e, std::ostream* os) {
    static const char* const actions[] = {"press", "repeat", "release"};
    if (e.isShiftKey) {
        *os << "shiftKey " << static_cast<int>(e.shiftKey);
    } else {
        *os << "key";
        for (unsigned char c : e.key) *os << ' ' << static_cast<int>(c);
        *os << " mods " << static_cast<int>(e.modifiers);
    }
    *os << ' ' << actions[static_cast<int>(e.action)];
}
}  // namespace voxline

namespace voxline::testing {

namespace {

// Steady time, so a change of the system clock cannot stretch or cut a timeout.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs in the forked child and never returns: it either becomes the program or ends with 126 for a
// bad working directory or 127 for a failed exec. It uses _exit, so the exit handlers inherited
// from the test process do not run. A relative program path is looked up from the new working
// directory.
[[noreturn]] void startChild(const PtyOptions& o) {
    if (!o.workDir.empty() && ::chdir(o.workDir.c_str()) != 0) ::_exit(126);
    // The program runs on the test's terminal, never in a window of its own.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    // Set after the removals above, so a test can still hand the program a DISPLAY of its own.
    for (const auto& [name, value] : o.env) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(o.program.c_str()));
    for (const std::string& a : o.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Comes last before the exec, so the argument list is built without the limit; the limit stays
    // in force in the program.
    if (o.addressSpace > 0) limitAddressSpace(o.addressSpace);
    ::execv(o.program.c_str(), argv.data());
    ::_exit(127);
}

// Legacy (xterm) and kitty sequences of the extended keys: the CSI body without modifiers,
// and the final byte. Letter keys carry "1" as their number once modifiers are added.
struct Sequence {
    // Empty when a legacy terminal has no bytes for the key; legacyBytes then throws.
    const char* legacy;
    // Empty when the final letter alone names the key.
    const char* kittyNumber;
    char final;
};
// Keyed by the second byte of a two-byte key whose first byte is zero. Callers use at(), so a scan
// code not listed here throws std::out_of_range.
const std::map<std::uint8_t, Sequence>& extendedSequences() {
    static const std::map<std::uint8_t, Sequence> m = {
        {scan::F1, {"\x1bOP", "", 'P'}},       {scan::F2, {"\x1bOQ", "", 'Q'}},
        {scan::F3, {"\x1bOR", "13", '~'}},     {scan::F4, {"\x1bOS", "", 'S'}},
        {scan::F5, {"\x1b[15~", "15", '~'}},   {scan::F6, {"\x1b[17~", "17", '~'}},
        {scan::F7, {"\x1b[18~", "18", '~'}},   {scan::F8, {"\x1b[19~", "19", '~'}},
        {scan::F9, {"\x1b[20~", "20", '~'}},   {scan::F10, {"\x1b[21~", "21", '~'}},
        {scan::F11, {"\x1b[23~", "23", '~'}},  {scan::F12, {"\x1b[24~", "24", '~'}},
        {scan::Home, {"\x1b[H", "", 'H'}},     {scan::End, {"\x1b[F", "", 'F'}},
        {scan::Up, {"\x1b[A", "", 'A'}},       {scan::Down, {"\x1b[B", "", 'B'}},
        {scan::Right, {"\x1b[C", "", 'C'}},    {scan::Left, {"\x1b[D", "", 'D'}},
        {scan::PageUp, {"\x1b[5~", "5", '~'}}, {scan::PageDown, {"\x1b[6~", "6", '~'}},
        {scan::Ins, {"\x1b[2~", "2", '~'}},    {scan::Del, {"\x1b[3~", "3", '~'}},
        {scan::Pause, {"", "57362", 'u'}}};  // xterm sends nothing for Pause
    return m;
}

// Kitty's modifier key codes, and the modifier field it sends on press and on release.
struct ModifierKey {
    int code;
    int pressField;  // 0: none (kitty sets the bit on a Shift press only)
    int releaseField;
};
// Each field is one plus kitty's bit for the modifier: Shift 1 gives 2, Alt 2 gives 3, Ctrl 4
// gives 5, Caps Lock 64 gives 65 and Num Lock 128 gives 129.
ModifierKey modifierKey(ShiftKey k) {
    switch (k) {
        case ShiftKey::LeftShift:
            return {57441, 2, 2};
        case ShiftKey::RightShift:
            return {57447, 2, 2};
        case ShiftKey::LeftCtrl:
            return {57442, 0, 5};
        case ShiftKey::RightCtrl:
            return {57448, 0, 5};
        case ShiftKey::LeftAlt:
            return {57443, 0, 3};
        case ShiftKey::RightAlt:
            return {57449, 0, 3};
        case ShiftKey::CapsLock:
            return {57358, 0, 65};
        case ShiftKey::NumLock:
            return {57360, 0, 129};
    }
    return {0, 0, 0};
}

// ";field[:event]", left out for a plain press.
std::string kittyTail(int field, KeyAction a) {
    const int event = a == KeyAction::Press ? 1 : a == KeyAction::Repeat ? 2 : 3;
    if (event == 1 && field <= 1) return "";
    // An event number needs a field before it, so a missing one becomes 1. Field 5 pressed gives
    // ";5", field 5 repeated gives ";5:2", and field 1 released gives ";1:3".
    return ";" + std::to_string(std::max(field, 1)) +
           (event == 1 ? "" : ":" + std::to_string(event));
}

// Encodes one event as a CSI sequence, releases included. Left Ctrl gives ESC "[57442u" when
// pressed and ESC "[57442;5:3u" when released.
std::string kittyBytes(const KeyEvent& e) {
    if (e.isShiftKey) {
        const ModifierKey m = modifierKey(e.shiftKey);
        const int field = e.action == KeyAction::Press ? m.pressField : m.releaseField;
        return "\x1b[" + std::to_string(m.code) + kittyTail(field, e.action) + "u";
    }
    int mods = e.modifiers;
    if (e.key.size() == 2 && e.key[0] == '\0') {
        const Sequence& s = extendedSequences().at(static_cast<std::uint8_t>(e.key[1]));
        std::string tail = kittyTail(mods + 1, e.action);
        std::string number = s.kittyNumber;
        // The tail can only follow a number. Up is ESC "[A" as a plain press, but ESC "[1;1:3A" on
        // release.
        if (number.empty() && !tail.empty()) number = "1";
        return "\x1b[" + number + tail + s.final;
    }
    auto c = static_cast<unsigned char>(e.key.at(0));
    // Enter and Backspace are tested before the control range, since their codes 13 and 8 would
    // otherwise be sent as Ctrl with m and h. Tab is left out of that range for the same reason
    // and keeps code 9. Byte 1 becomes 1 + 97 - 1 = 97, the letter a with Ctrl. Bytes from 0x80 up
    // are code page 437 and are sent as their Unicode code point.
    int code = c;
    if (c == '\r')
        code = 13;
    else if (c == '\b')
        code = 127;
    else if (c >= 1 && c <= 26 && c != '\t')
        code = c + 'a' - 1, mods |= modifier::Ctrl;
    else if (c >= 0x80)
        code = static_cast<int>(terminal::Cp437::codePoint(c));
    // Searches printable ASCII for the key whose shifted character is this one. Codes outside 32
    // to 126, such as 13 or 127, pass through unchanged.
    for (int base = 32; base < 127 && code >= 32 && code < 127; ++base) {
        if (base != code && shiftedCharacter(static_cast<char>(base)) == code) {
            code = base, mods |= modifier::Shift;  // kitty reports the unshifted key
            break;
        }
    }
    return "\x1b[" + std::to_string(code) + kittyTail(mods + 1, e.action) + "u";
}

// Encodes one event as an older terminal would. A repeat gives the same bytes as a press and a
// release gives none, while a key that has no encoding here throws, so a test cannot silently send
// something else.
std::string legacyBytes(const KeyEvent& e) {
    if (e.isShiftKey)
        throw std::invalid_argument("a legacy terminal cannot send a key pressed alone");
    if (e.action == KeyAction::Release) return "";
    if (e.key.size() == 2 && e.key[0] == '\0') {
        const Sequence& s = extendedSequences().at(static_cast<std::uint8_t>(e.key[1]));
        if (!*s.legacy) throw std::invalid_argument("a legacy terminal cannot send this key");
        if (e.modifiers == 0) return s.legacy;
        // With modifiers the short form is replaced by a numbered one: for a modifiers value of 4,
        // Home becomes ESC "[1;5H" and F5 becomes ESC "[15;5~".
        const std::string number = *s.kittyNumber ? s.kittyNumber : "1";
        return "\x1b[" + number + ";" + std::to_string(e.modifiers + 1) + s.final;
    }
    auto c = static_cast<unsigned char>(e.key.at(0));
    // Only Shift alone, or Ctrl alone with a letter, is folded into the character itself. Ctrl
    // keeps the low five bits, so a, 0x61, becomes 0x01.
    if (e.modifiers == modifier::Shift)
        c = static_cast<unsigned char>(shiftedCharacter(c));
    else if (e.modifiers == modifier::Ctrl && std::isalpha(c))
        c &= 0x1f;
    else if (e.modifiers != 0)
        throw std::invalid_argument("a legacy terminal cannot send this key");
    if (c == '\b') return "\x7f";
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    // Upper-half code page 437 characters go out as UTF-8, which may be several bytes.
    return std::string(terminal::Cp437::utf8(c));
}

}  // namespace

// Appends whole copies of the key text, so no escape sequence is cut in the middle. The result can
// therefore be longer than asked: with a 40-byte text, a request for 100 bytes gives 120.
std::string keyFlood(TerminalKind kind, std::size_t bytes) {
    const std::string keys = terminalBytes("the quick brown fox 13 jumps.<enter>no<bs>w ", kind);
    std::string flood;
    flood.reserve(bytes + keys.size());
    while (flood.size() < bytes) flood += keys;
    return flood;
}

std::optional<long> processMemoryKb(pid_t pid, std::string_view field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(f, line);) {
        // The colon must follow directly, so a field that is only the start of a longer name does
        // not match. For VmRSS, a line with 1234 kB gives 1234, as stol skips the blanks before
        // the number and stops after it.
        if (line.size() > field.size() && line.compare(0, field.size(), field) == 0 &&
            line[field.size()] == ':')
            return std::stol(line.substr(field.size() + 1));
    }
    // Reached when the process is gone or its status has no such field, as for a zombie, which has
    // no memory left to report.
    return std::nullopt;
}

std::string terminalBytes(std::string_view notation, TerminalKind kind) {
    std::string out;
    for (const Stroke& s : parseKeys(notation)) {
        // The result is one run of bytes with no timing in it, so a pause is refused rather than
        // dropped.
        if (s.pauseMs > 0) throw std::invalid_argument("terminal bytes cannot hold a pause");
        for (const KeyEvent& e : s.events)
            out += kind == TerminalKind::Kitty ? kittyBytes(e) : legacyBytes(e);
    }
    return out;
}

PtyProcess::PtyProcess(const PtyOptions& o) : kind_(o.terminal), screen_(o.rows, o.columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_col = static_cast<unsigned short>(o.columns);
    // The window size is given at the fork, so the program sees the right rows and columns from
    // its first look. The parent keeps the master side, and the child has the other side as its
    // standard streams.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
    if (pid_ == 0) startChild(o);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProcess::~PtyProcess() {
    // Once status_ is set the child has been reaped and its number may belong to another process,
    // so nothing is signalled then.
    if (!status_) {
        ::kill(pid_, SIGKILL);
        int st = 0;
        ::waitpid(pid_, &st, 0);
    }
    ::close(master_);
}

// Writes everything, going on after partial writes, and throws on an error. It reads nothing
// meanwhile, so it can block when the program stops taking input; writeWhileReading is meant for
// large amounts.
void PtyProcess::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads output between writes, since a program blocked on its own output would never get to its
// input. Returns true only when all the bytes were taken.
bool PtyProcess::writeWhileReading(std::string_view bytes, int timeoutMs) {
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    // The timeout runs from the last accepted byte and not from the start, so a slow but steady
    // program may take longer than timeoutMs in all.
    std::int64_t lastProgress = nowMs();
    while (!bytes.empty() && !eof_ && nowMs() - lastProgress < timeoutMs) {
        pollfd p{master_, POLLIN | POLLOUT, 0};
        // The short wait lets the loop check its timeout even when the terminal reports nothing.
        if (::poll(&p, 1, 100) <= 0) continue;
        if (p.revents & POLLIN) readChunk(0);
        if (!(p.revents & POLLOUT)) continue;
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            lastProgress = nowMs();
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            break;
        }
    }
    ::fcntl(master_, F_SETFL, flags);
    return bytes.empty();
}

void PtyProcess::type(std::string_view notation) {
    write(terminalBytes(notation, kind_));
}

// Returns true only when bytes arrived. False can mean a timeout, an interruption or the end of
// output, and callers look at eof_ to tell the end apart.
bool PtyProcess::readChunk(int timeoutMs) {
    if (eof_) return false;
    pollfd p{master_, POLLIN, 0};
    const int n = ::poll(&p, 1, std::max(timeoutMs, 0));
    if (n <= 0) return false;
    char buf[65536];
    const ssize_t r = ::read(master_, buf, sizeof buf);
    if (r <= 0) {
        if (r < 0 && (errno == EINTR || errno == EAGAIN)) return false;
        eof_ = true;  // EIO: every slave descriptor is closed
        return false;
    }
    lastByteAt_ = std::chrono::steady_clock::now();
    output_.append(buf, static_cast<std::size_t>(r));
    screen_.feed(std::string_view(buf, static_cast<std::size_t>(r)));
    // Must follow the feed, because the screen counts the queries as it parses the output.
    answerQueries();
    return true;
}

void PtyProcess::answerQueries() {
    if (kind_ == TerminalKind::Dumb) return;
    // The counters hold how many queries were dealt with, so each is answered once however often
    // this runs. A legacy terminal passes over kitty queries in silence but still answers the
    // device ones.
    for (; kittyAnswered_ < screen_.kittyQueries(); ++kittyAnswered_) {
        if (kind_ != TerminalKind::Kitty) continue;
        const auto& flags = screen_.kittyFlags();
        write("\x1b[?" + std::to_string(flags.empty() ? 0 : flags.back()) + "u");
    }
    for (; deviceAnswered_ < screen_.deviceQueries(); ++deviceAnswered_) write("\x1b[?62;c");
}

bool PtyProcess::readUntil(const std::function<bool()>& done, int timeoutMs) {
    const std::int64_t deadline = nowMs() + timeoutMs;
    while (!done()) {
        const std::int64_t left = deadline - nowMs();
        // The condition is tested once more at the deadline or the end of output, so the last
        // chunk read still counts.
        if (left <= 0 || eof_) return done();
        readChunk(static_cast<int>(left));
    }
    return true;
}

bool PtyProcess::shows(std::string_view text) const {
    // Rows count from 1 and are searched one by one, so text that wraps onto the next row is not
    // found.
    for (int r = 1; r <= screen_.rows(); ++r)
        if (screen_.rowText(r).find(text) != std::string::npos) return true;
    return false;
}

bool PtyProcess::waitForText(std::string_view text, int timeoutMs) {
    return readUntil([&] { return shows(text); }, timeoutMs);
}

// Keeps reading for the whole time, however much arrives, and returns early only at the end of
// output.
void PtyProcess::readFor(int ms) {
    const std::int64_t deadline = nowMs() + ms;
    for (std::int64_t left = ms; left > 0 && !eof_; left = deadline - nowMs())
        readChunk(static_cast<int>(left));
}

bool PtyProcess::readUntilQuiet(int settleMs, int timeoutMs) {
    const std::int64_t deadline = nowMs() + timeoutMs;
    while (!eof_) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) return false;
        // Each chunk starts the settling time anew. The wait is capped by the time left, so close
        // to the deadline a shorter silence is enough.
        if (!readChunk(static_cast<int>(std::min<std::int64_t>(left, settleMs)))) return true;
    }
    return true;
}

// Changing the size of the terminal makes the kernel send SIGWINCH to its foreground process
// group; the emulated screen has to follow so that new output lands in the right cells.
void PtyProcess::resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master_, TIOCSWINSZ, &ws);
    screen_.resize(rows, columns);
}

void PtyProcess::signal(int sig) {
    ::kill(pid_, sig);
}

// Returns the raw wait status, to be taken apart with WIFEXITED and the like, or nothing if the
// program still runs. The status is kept, so later calls return it at once. A timeout of zero
// still checks once.
std::optional<int> PtyProcess::waitExit(int timeoutMs) {
    const std::int64_t deadline = nowMs() + timeoutMs;
    while (!status_) {
        int st = 0;
        struct rusage usage {};
        // wait4 reaps the child and hands over its resource usage in the same call, and Linux
        // gives the peak resident size in kilobytes.
        if (::wait4(pid_, &st, WNOHANG, &usage) == pid_) {
            status_ = st;
            peakKb_ = usage.ru_maxrss;
            // What the program wrote last (the hand-back of the terminal) may still wait in
            // the pseudo-terminal: read it all before the test looks at the screen.
            while (readChunk(50)) {
            }
            break;
        }
        // Waits go in steps of at most 20 ms, so an exit is noticed soon. After the end of output
        // readChunk returns immediately, and the plain poll then serves as a sleep that keeps the
        // loop from spinning.
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) break;
        // Keep reading, so that a program blocked on writing its output can finish.
        if (!readChunk(static_cast<int>(std::min<std::int64_t>(left, 20))) && eof_)
            ::poll(nullptr, 0, static_cast<int>(std::min<std::int64_t>(left, 20)));
    }
    return status_;
}

}  // namespace voxline::testing
