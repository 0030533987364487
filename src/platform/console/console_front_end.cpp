// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/console_front_end.hpp"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/best_effort_write.hpp"
#include "platform/console/console_device.hpp"
#include "platform/console/console_style.hpp"
#include "platform/errors.hpp"
#include "platform/terminal/terminal_front_end.hpp"
#include "platform/terminal/tty_io.hpp"

namespace voxline::console {

namespace {

// The console draws UTF-8 from here on, so that every glyph of the font can be reached.
constexpr std::string_view utf8Output = "\x1b%G";
// Back to the console's eight-bit character set, for a console that did not draw UTF-8.
constexpr std::string_view eightBitOutput = "\x1b%@";
// Default colours, the cursor shown, the screen cleared with the cursor at its top.
constexpr std::string_view cleanScreen = "\x1b[0m\x1b[?25h\x1b[H\x1b[2J";

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(TextScreen& screen) : screen_(screen) {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        throw VoxlineError(std::string("it needs a terminal, and /dev/tty cannot be opened: ") +
                           std::strerror(errno));
    try {
        const std::optional<int> mode = keyboardMode(fd_);
        if (!mode) throw VoxlineError("the terminal is no Linux virtual console");
        savedMode_ = *mode;
        device_ = consoleDevice(fd_);
        if (::tcgetattr(fd_, &saved_) != 0)
            throw VoxlineError(std::string("it needs a terminal: ") + std::strerror(errno));
        // The keymap is read in the console's own mode, in which its Unicode keysyms show.
        decoder_.emplace(readKeymap(fd_));
        renderer_.setConsoleStyle(consoleStyle(fontCharacters(fd_)));
        active_ = true;
        enterProgramModes();
        readSize();
    } catch (...) {
        restore();
        ::close(fd_);
        throw;
    }
}

ConsoleFrontEnd::~ConsoleFrontEnd() {
    restore();
    ::close(fd_);
}

std::string ConsoleFrontEnd::leaveBytes() const {
    std::string s(cleanScreen);
    // The console marks its tty IUTF8 when it draws UTF-8, which it did not if this is off.
    if (!(saved_.c_iflag & IUTF8)) s += eightBitOutput;
    return s;
}

void ConsoleFrontEnd::enterProgramModes() {
    // Armed first: a crash between here and the end gives the keyboard back.
    signals_.armEmergencyRestore(fd_, fd_, saved_, leaveBytes(), savedMode_);
    const termios raw = terminal::rawModeFrom(saved_);
    if (::tcsetattr(fd_, TCSAFLUSH, &raw) != 0)
        throw VoxlineError(std::string("cannot set the console's raw mode: ") +
                           std::strerror(errno));
    if (!setKeyboardMode(fd_, K_MEDIUMRAW))
        throw VoxlineError(std::string("cannot set the console's keyboard to medium-raw mode: ") +
                           std::strerror(errno));
    // Keys held while the keyboard was elsewhere have lost their releases.
    decoder_->forgetKeysDown();
    writeAll(utf8Output);
    renderer_.invalidate();
    needsRender_ = true;
}

bool ConsoleFrontEnd::inProgramModes() const {
    termios now{};
    if (keyboardMode(fd_) != K_MEDIUMRAW || ::tcgetattr(fd_, &now) != 0) return false;
    const termios raw = terminal::rawModeFrom(saved_);
    return now.c_iflag == raw.c_iflag && now.c_oflag == raw.c_oflag && now.c_lflag == raw.c_lflag &&
           now.c_cc[VMIN] == raw.c_cc[VMIN] && now.c_cc[VTIME] == raw.c_cc[VTIME];
}

void ConsoleFrontEnd::readSize() {
    winsize ws{};
    int rows = TextScreen::rows, columns = TextScreen::columns;
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        columns = ws.ws_col;
    }
    renderer_.resize(rows, columns);
    needsRender_ = true;
}

void ConsoleFrontEnd::readInput(std::vector<KeyEvent>& out) {
    char buf[readBytes];
    const std::size_t n = terminal::readTty(fd_, buf, sizeof buf, "console");
    if (n > 0) decoder_->feed(std::string_view(buf, n), out);
}

void ConsoleFrontEnd::handleSignals(bool mayRender) {
    for (int sig : signals_.take()) {
        if (sig == SIGWINCH) {
            readSize();
            if (mayRender) render();
        } else if (sig == SIGTSTP) {
            if (!active_ || suspended_) continue;
            suspend();
            signals_.stopProcess();
            resume();
        } else if (sig == SIGCONT) {
            // Stopped by a signal that could not be caught: the modes may have been set back.
            // A continue that follows our own stop finds them set already; entering them again
            // would flush the keys typed since.
            if (!active_ || suspended_ || inProgramModes()) continue;
            enterProgramModes();
            if (mayRender) render();
        } else {
            throw TerminationRequested(sig);
        }
    }
}

void ConsoleFrontEnd::waitEvents(std::vector<KeyEvent>& out, int timeoutMs) {
    const std::size_t before = out.size();
    if (timeoutMs != 0) {
        render();
        screenWritten();
    }
    const std::int64_t start = nowMs();
    while (out.size() == before) {
        int wait = -1;
        if (timeoutMs >= 0)
            wait = static_cast<int>(std::max<std::int64_t>(0, start + timeoutMs - nowMs()));
        pollfd fds[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
        const int n = ::poll(fds, 2, wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw VoxlineError(std::string("cannot wait for the console: ") + std::strerror(errno));
        }
        if (fds[1].revents & POLLIN) handleSignals(timeoutMs != 0);
        if (fds[0].revents & POLLNVAL) throw VoxlineError("the console descriptor is not open");
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (timeoutMs == 0 && nowMs() - lastRenderMs_ >= busyFrameMs) {
                render();
                screenWritten();
            }
            readInput(out);
        }
        if (timeoutMs == 0) break;
        if (timeoutMs > 0 && nowMs() - start >= timeoutMs) break;
    }
}

void ConsoleFrontEnd::render() {
    if (!active_ || suspended_) return;
    if (!needsRender_ && screen_.version() == renderedVersion_) return;
    const std::string bytes = renderer_.update(screen_);
    renderedVersion_ = screen_.version();
    needsRender_ = false;
    lastRenderMs_ = nowMs();
    if (!bytes.empty()) writeAll(bytes);
}

void ConsoleFrontEnd::writeAll(std::string_view bytes) {
    terminal::writeAllToTty(fd_, bytes, "console");
}

void ConsoleFrontEnd::giveBack() {
    // The keyboard first: a console whose keyboard is left in medium-raw mode is lost.
    int fd = fd_;
    if (!setKeyboardMode(fd, savedMode_) && !device_.empty()) {
        // A console hung up (the leader of its session is gone) takes nothing more from the
        // descriptors opened before; the device opened anew does.
        fd = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        setKeyboardMode(fd, savedMode_);
    }
    writeBestEffort(fd, leaveBytes());
    // Drops the key codes that were meant for this program.
    ::tcsetattr(fd, TCSAFLUSH, &saved_);
    if (fd != fd_) ::close(fd);
}

void ConsoleFrontEnd::suspend() {
    if (!active_ || suspended_) return;
    signals_.disarmEmergencyRestore();
    giveBack();
    suspended_ = true;
}

void ConsoleFrontEnd::resume() {
    if (!active_ || !suspended_) return;
    suspended_ = false;
    enterProgramModes();
    readSize();
    render();
}

void ConsoleFrontEnd::restore() {
    if (!active_) return;
    active_ = false;
    signals_.release();
    if (!suspended_) giveBack();
    suspended_ = false;
}

}  // namespace voxline::console
