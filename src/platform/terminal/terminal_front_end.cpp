// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_front_end.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/best_effort_write.hpp"
#include "platform/errors.hpp"
#include "platform/terminal/tty_io.hpp"

namespace voxline::terminal {

namespace {

constexpr std::string_view enterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view leaveAlternateScreen = "\x1b[?1049l";
// Ask for the kitty keyboard flags, then for the device attributes, which every terminal
// answers: an answer to the second without one to the first means no kitty protocol.
constexpr std::string_view queries = "\x1b[?u\x1b[c";
// Disambiguate (1), report event types (2), report all keys as escape codes (8).
constexpr std::string_view pushKittyFlags = "\x1b[>11u";
constexpr std::string_view popKittyFlags = "\x1b[<u";
constexpr std::string_view resetModes = "\x1b[0m\x1b[?25h";
// Focus reports (CSI I, CSI O) on and off.
constexpr std::string_view focusReportsOn = "\x1b[?1004h";
constexpr std::string_view focusReportsOff = "\x1b[?1004l";
// The cursor colour back to the terminal's own.
constexpr std::string_view resetCursorColour = "\x1b]112\x1b\\";

// The sixteen text colours of the VGA, for the cursor colour.
constexpr const char* vgaHex[16] = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
// Asked after the last bytes for the terminal: its answer comes after every key it sent
// before it read them.
constexpr std::string_view deviceAttributesQuery = "\x1b[c";

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

termios rawModeFrom(const termios& t) {
    termios raw = t;
    raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~OPOST;  // the renderer places every row itself
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

TerminalFrontEnd::TerminalFrontEnd(TextScreen& screen) : screen_(screen) {
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw VoxlineError(std::string("it needs a terminal, and /dev/tty cannot be opened: ") +
                           std::strerror(errno));
    ownedFd_ = fd;
    in_ = out_ = fd;
    try {
        start();
    } catch (...) {
        ::close(fd);
        throw;
    }
}

TerminalFrontEnd::TerminalFrontEnd(TextScreen& screen, int inputFd, int outputFd)
    : screen_(screen), in_(inputFd), out_(outputFd) {
    start();
}

TerminalFrontEnd::~TerminalFrontEnd() {
    restore();
    if (ownedFd_) ::close(*ownedFd_);
}

void TerminalFrontEnd::start() {
    if (::tcgetattr(in_, &saved_) != 0)
        throw VoxlineError(std::string("it needs a terminal: ") + std::strerror(errno));
    active_ = true;
    try {
        signals_.armEmergencyRestore(in_, out_, saved_, leaveBytes());
        const termios raw = rawModeFrom(saved_);
        if (::tcsetattr(in_, TCSANOW, &raw) != 0)
            throw VoxlineError(std::string("cannot set the terminal's raw mode: ") +
                               std::strerror(errno));
        writeAll(std::string(enterAlternateScreen) + std::string(queries));
        queryKeyboardProtocol();
        decoder_.setKittyKeyboard(kitty_);
        if (kitty_) {
            writeAll(std::string(pushKittyFlags) + std::string(focusReportsOn));
            signals_.armEmergencyRestore(in_, out_, saved_, leaveBytes());
        }
        readSize();
    } catch (...) {
        restore();
        throw;
    }
}

std::string TerminalFrontEnd::leaveBytes() const {
    // Kitty keeps its flags per screen: pop them while still on the alternate screen.
    std::string s = kitty_ ? std::string(resetCursorColour) + std::string(focusReportsOff) +
                                 std::string(popKittyFlags)
                           : std::string();
    return s + std::string(resetModes) + std::string(leaveAlternateScreen);
}

void TerminalFrontEnd::queryKeyboardProtocol() {
    const std::int64_t deadline = nowMs() + queryTimeoutMs;
    bool answered = false;
    while (!answered) {
        const std::int64_t left = deadline - nowMs();
        if (left <= 0) break;  // a dumb terminal: no protocol
        pollfd p{in_, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw VoxlineError(std::string("cannot wait for the terminal: ") +
                               std::strerror(errno));
        if (n == 0) break;
        readInput(early_);
        if (early_.size() > maxEarlyEvents) early_.resize(maxEarlyEvents);
        for (const TerminalReply& r : decoder_.takeReplies()) {
            if (r.kind == TerminalReply::Kind::KittyFlags) kitty_ = true;
            if (r.kind == TerminalReply::Kind::DeviceAttributes) answered = true;
        }
    }
}

void TerminalFrontEnd::readSize() {
    winsize ws{};
    int rows = TextScreen::rows, columns = TextScreen::columns;
    if ((::ioctl(out_, TIOCGWINSZ, &ws) == 0 || ::ioctl(in_, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        columns = ws.ws_col;
    }
    renderer_.resize(rows, columns);
    needsRender_ = true;
}

namespace {
// Ctrl+Z as a legacy terminal sends it (the SUB byte) or as the kitty protocol does.
bool isSuspendKey(const KeyEvent& e) {
    if (e.isShiftKey || e.isFocusChange || e.action != KeyAction::Press) return false;
    return e.key == "\x1a" || ((e.key == "z" || e.key == "Z") && e.modifiers == modifier::Ctrl);
}
}  // namespace

void TerminalFrontEnd::noteEvents(std::vector<KeyEvent>& out, std::size_t from) {
    // Ctrl+Z suspends the program, as it does any program on a terminal; raw mode gives it
    // as a key, so the program stops itself.
    const auto suspendKey =
        std::find_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(), isSuspendKey);
    if (suspendKey != out.end()) {
        out.erase(suspendKey);
        suspendAsked_ = true;
    }
    for (std::size_t i = from; i < out.size(); ++i) {
        const KeyEvent& e = out[i];
        if (e.isFocusChange) {
            if (locks_) {
                if (e.focusGained)
                    locks_->keyboardTaken();
                else
                    locks_->keyboardHandedOn();
            }
            continue;
        }
        const std::string name =
            e.isShiftKey ? std::string(1, '\x01') + static_cast<char>(e.shiftKey) : e.key;
        if (e.action == KeyAction::Release)
            keysDown_.erase(name);
        else if (keysDown_.size() < maxKeysDown)
            keysDown_.insert(name);
    }
}

void TerminalFrontEnd::readInput(std::vector<KeyEvent>& out) {
    char buf[readBytes];
    const std::size_t n = readTty(in_, buf, sizeof buf, "terminal");
    if (n == 0) return;
    const std::size_t from = out.size();
    decoder_.feed(std::string_view(buf, n), nowMs(), out);
    noteEvents(out, from);
}

void TerminalFrontEnd::handleSignals(bool mayRender) {
    // A stop may keep signals that came while the terminal was handed back: they are taken in
    // the next round, since the pipe no longer tells of them.
    for (std::vector<int> sigs = signals_.take(); !sigs.empty(); sigs = signals_.take()) {
        for (auto it = sigs.begin(); it != sigs.end(); ++it) {
            const int sig = *it;
            if (sig == SIGWINCH) {
                readSize();
                if (mayRender) render();
            } else if (sig == SIGTSTP) {
                // A SIGCONT after it has undone the stop already: stopping now would leave
                // the program stopped with nothing left to wake it.
                if (std::find(it + 1, sigs.end(), SIGCONT) == sigs.end()) stopForJobControl();
            } else if (sig == SIGCONT) {
                continued(mayRender);
            } else {
                throw TerminationRequested(sig);
            }
        }
    }
}

void TerminalFrontEnd::stopForJobControl() {
    if (!active_ || suspended_) return;
    suspend();
    // Handing the terminal back takes a moment (kitty's keys are drained): a SIGCONT in that
    // moment has ended the stop before it began.
    if (signals_.takeContinue())
        early_.insert(early_.end(), handedBack_.begin(), handedBack_.end());
    else
        signals_.stopProcess();
    resume();  // raw mode, kitty flags, alternate screen, and the whole screen drawn again
}

void TerminalFrontEnd::continued(bool mayRender) {
    if (!active_ || suspended_) return;
    // Stopped by a signal that could not be caught, the terminal may have been set back by the
    // shell: raw mode again, and the whole screen drawn again.
    const termios raw = rawModeFrom(saved_);
    ::tcsetattr(in_, TCSADRAIN, &raw);
    redraw();
    if (mayRender) render();
}

void TerminalFrontEnd::waitEvents(std::vector<KeyEvent>& out, int timeoutMs) {
    const std::size_t before = out.size();
    // Keys read before this wait, or during a stop called off by a signal handled in it.
    const auto takeEarly = [&] {
        out.insert(out.end(), early_.begin(), early_.end());
        early_.clear();
    };
    takeEarly();
    if (timeoutMs != 0) {
        render();
        screenWritten();
    }
    const std::int64_t start = nowMs();
    while (out.size() == before) {
        const std::int64_t now = nowMs();
        int wait = -1;
        if (timeoutMs >= 0)
            wait = static_cast<int>(std::max<std::int64_t>(0, start + timeoutMs - now));
        if (const auto deadline = decoder_.deadline()) {
            const int left = static_cast<int>(std::max<std::int64_t>(0, *deadline - now));
            if (wait < 0 || left < wait) wait = left;
        }
        pollfd fds[2] = {{in_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw VoxlineError(std::string("cannot wait for the terminal: ") +
                               std::strerror(errno));
        }
        if (fds[1].revents & POLLIN) {
            handleSignals(timeoutMs != 0);
            takeEarly();
        }
        if (fds[0].revents & POLLNVAL) throw VoxlineError("the terminal descriptor is not open");
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            // Keys keep coming while the program works through them: the screen is drawn
            // between the reads all the same.
            if (timeoutMs == 0 && nowMs() - lastRenderMs_ >= busyFrameMs) {
                render();
                screenWritten();
            }
            readInput(out);
            if (suspendAsked_) {
                suspendAsked_ = false;
                stopForJobControl();
                // The keys let go while the program was stopped were never seen.
                out.push_back(KeyEvent::focusChange(false));
                if (signals_.holding()) handleSignals(timeoutMs != 0);
                takeEarly();
            }
        }
        decoder_.flushIfDue(nowMs(), out);
        decoder_.takeReplies();  // late answers to the start-up queries are no keys
        if (timeoutMs == 0) break;
        if (timeoutMs > 0 && nowMs() - start >= timeoutMs) break;
    }
}

void TerminalFrontEnd::render() {
    if (!active_ || suspended_) return;
    if (!needsRender_ && screen_.version() == renderedVersion_) return;
    std::string bytes = renderer_.update(screen_);
    if (kitty_) {
        // kitty's own cursor is pale grey, lost on the light grey of a scheme: it takes the
        // text colour of the cell it stands on, as the text mode's cursor does.
        const int row = std::clamp(screen_.cursorRow(), 1, TextScreen::rows);
        const int column = std::clamp(screen_.cursorColumn(), 1, TextScreen::columns);
        const int fg = screen_.cell(row, column).fg & 15;
        if (fg != cursorColour_) {
            bytes += std::string("\x1b]12;") + vgaHex[fg] + "\x1b\\";
            cursorColour_ = fg;
        }
    }
    renderedVersion_ = screen_.version();
    needsRender_ = false;
    lastRenderMs_ = nowMs();
    if (!bytes.empty()) writeAll(bytes);
}

void TerminalFrontEnd::redraw() {
    renderer_.invalidate();
    needsRender_ = true;
}

void TerminalFrontEnd::writeStartingTerminal(std::string_view text) {
    writeBestEffort(out_, text);
}

void TerminalFrontEnd::writeOutput(std::string_view bytes) {
    writeAll(bytes);
}

void TerminalFrontEnd::writeAll(std::string_view bytes) {
    writeAllToTty(out_, bytes, "terminal");
}

void TerminalFrontEnd::enterProgramModes() {
    const termios raw = rawModeFrom(saved_);
    ::tcsetattr(in_, TCSADRAIN, &raw);
    std::string bytes(enterAlternateScreen);
    if (kitty_) bytes += std::string(pushKittyFlags) + std::string(focusReportsOn);
    cursorColour_ = -1;
    writeAll(bytes);
    signals_.armEmergencyRestore(in_, out_, saved_, leaveBytes());
}

void TerminalFrontEnd::setDesktopLocks(std::unique_ptr<DesktopLocks> locks) {
    locks_ = std::move(locks);
    if (locks_) locks_->keyboardTaken();
}

void TerminalFrontEnd::suspend() {
    if (!active_ || suspended_) return;
    if (locks_) locks_->keyboardHandedOn();
    signals_.disarmEmergencyRestore();
    if (kitty_)
        drainBeforeLeaving();  // the releases of the keys that asked for it stay here
    else
        writeBestEffort(out_, leaveBytes());
    ::tcsetattr(in_, TCSADRAIN, &saved_);
    suspended_ = true;
}

void TerminalFrontEnd::resume() {
    if (!active_ || !suspended_) return;
    suspended_ = false;
    handedBack_.clear();
    if (locks_) locks_->keyboardTaken();
    keysDown_.clear();
    enterProgramModes();
    readSize();
    render();
}

void TerminalFrontEnd::drainBeforeLeaving() {
    // The key that ended the program is still down: its release, sent in the program's key
    // protocol, would reach the shell as text. It is waited for, briefly.
    handedBack_.clear();
    // Reads what the terminal sends until done() holds, for at most waitMs.
    const auto dropUntil = [&](int waitMs, const auto& done) {
        const std::int64_t end = nowMs() + waitMs;
        while (!done() && nowMs() < end) {
            pollfd p{in_, POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(end - nowMs()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            readInput(handedBack_);
            if (handedBack_.size() > maxEarlyEvents) handedBack_.resize(maxEarlyEvents);
        }
    };
    try {
        dropUntil(releaseWaitMs, [this] { return keysDown_.empty(); });
        if (locks_) locks_->keyboardHandedOn();
        // Then everything still in flight, up to the terminal's answer to a last question.
        writeBestEffort(out_, leaveBytes() + std::string(deviceAttributesQuery));
        decoder_.takeReplies();
        bool answered = false;
        dropUntil(queryTimeoutMs, [&] {
            for (const TerminalReply& r : decoder_.takeReplies())
                if (r.kind == TerminalReply::Kind::DeviceAttributes) answered = true;
            return answered;
        });
    } catch (const std::exception&) {
        // The terminal went away meanwhile: nothing more to hand back.
    }
}

void TerminalFrontEnd::restore() {
    if (!active_) return;
    active_ = false;
    signals_.release();
    if (!suspended_ && kitty_) {
        drainBeforeLeaving();
        ::tcsetattr(in_, TCSAFLUSH, &saved_);
    } else if (!suspended_) {
        writeBestEffort(out_, leaveBytes());
        // Drops the key bytes (such as late releases) that were meant for this program.
        ::tcsetattr(in_, TCSAFLUSH, &saved_);
    }
    suspended_ = false;
}

}  // namespace voxline::terminal
