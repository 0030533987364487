// SPDX-License-Identifier: GPL-3.0-or-later
// The speech link on a serial port: raw 8N1/8N2/7E1/7E2 output with hardware handshake, written
// from a thread of its own with every wait bounded, so that a synthesizer that is switched off,
// stalls or is unplugged ends in a DeviceTimeout instead of a hung program.
#include "platform/serial/serial_speech_link.hpp"

#include <fcntl.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/errors.hpp"
#include "platform/serial/deadline_write.hpp"
#include "platform/serial/device_path.hpp"
#include "platform/serial/line_settings.hpp"
#include "platform/serial/modem_lines.hpp"
#include "platform/serial/uart_presence.hpp"
#include "platform/serial/utterance_writer.hpp"
#include "platform/stop_request.hpp"

namespace voxline {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Opening waits for data-set-ready ten times as long as a write does.
constexpr milliseconds kOpenLineWait{10'000};
// Every write waits this long for data-set-ready and clear-to-send, and this long beyond the
// bytes' own time on the wire for the device to take them.
constexpr milliseconds kLineWait = UtteranceWriter::lineWait;

std::string reasonFor(int error) {
    return std::system_category().message(error);
}

std::string comName(const PortSetting& s) {
    return "COM" + std::to_string(s.port);
}

// The system's reason for a failed open, with a hint at the usual cause where there is one.
std::string openFailureReason(int error, const std::string& path, const PortSetting& s) {
    std::string reason = reasonFor(error);
    if (error == EACCES || error == EPERM) {
        std::string groupName = "dialout";
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode)) {
            if (const struct group* g = ::getgrgid(st.st_gid); g != nullptr && st.st_gid != 0)
                groupName = g->gr_name;
        }
        reason += " - is the user in the " + groupName + " group?";
    } else if (error == ENOENT) {
        reason += " - set VOXLINE_" + comName(s) + " to the device";
    }
    return reason;
}

[[noreturn]] void throwUnavailable(const std::string& path, const PortSetting& s,
                                   std::string reason) {
    throw DeviceUnavailable(comName(s) + " (" + path + ") cannot be used for " + s.text,
                            std::move(reason));
}

// A descriptor that is closed unless it is handed on.
class OwnedFd {
  public:
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// Sets the line up for the setting and raises RTS; returns whether the device reports its
// modem lines. Throws DeviceUnavailable for a port without hardware or one that refuses.
bool configureTerminal(int fd, const std::string& path, const PortSetting& setting) {
    const std::string noUart = "no serial port hardware behind this device";

    // Linux creates /dev/ttyS0 to ttyS3 whether or not a UART is there; such a port opens but
    // fails every setting with EIO.
    bool serialPort = false;
    if (uartMissing(fd, serialPort)) throwUnavailable(path, setting, noUart);

    // EIO from a terminal that did open means there is no hardware behind it.
    const auto refuse = [&](int error) {
        throwUnavailable(path, setting,
                         error == EIO ? noUart + " (" + reasonFor(error) + ")" : reasonFor(error));
    };
    termios wanted{};
    if (::tcgetattr(fd, &wanted) != 0) refuse(errno);
    applyPortSetting(wanted, setting);
    // The C library reports EINVAL when the driver adjusted the frame bits or the receiver
    // flag although it took the rest (a pseudo-terminal always does); what was actually taken
    // is judged from the attributes read back.
    if (::tcsetattr(fd, TCSANOW, &wanted) != 0 && errno != EINVAL) refuse(errno);
    termios applied{};
    if (::tcgetattr(fd, &applied) != 0) refuse(errno);
    // Only a real serial port has a frame; a pseudo-terminal keeps 8 bits without parity.
    if (const std::string refused = settingRefused(applied, setting, serialPort); !refused.empty())
        throwUnavailable(path, setting, refused);
    ::tcflush(fd, TCIOFLUSH);

    // Request-to-send up, and data-terminal-ready with it, which many synthesizers need too.
    int raise = TIOCM_RTS | TIOCM_DTR;
    if (::ioctl(fd, TIOCMBIS, &raise) != 0 && !modemLinesNotReported(errno)) refuse(errno);
    const ModemLineRead lines = readModemLines(fd);
    if (lines.error != 0 && !modemLinesNotReported(lines.error)) refuse(lines.error);
    return lines.error == 0;
}

// Lets the kernel send what it still holds while the line carries it: until the deadline, and
// never a second past the last byte the line took.
void waitForDrain(int fd, Clock::time_point deadline) {
    std::size_t held = outputQueued(fd);
    Clock::time_point lastTaken = Clock::now();
    while (held > 0) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline || now - lastTaken >= kLineWait) return;
        std::this_thread::sleep_for(milliseconds(5));
        const std::size_t left = outputQueued(fd);
        if (left < held) lastTaken = Clock::now();
        held = left;
    }
}

}  // namespace

SerialSpeechLink::~SerialSpeechLink() {
    close();
}

void SerialSpeechLink::open(const PortSetting& setting) {
    close();
    const std::string path = devicePathForPort(setting.port);

    int raw;
    do {
        raw = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (raw < 0 && errno == EINTR);
    if (raw < 0) throwUnavailable(path, setting, openFailureReason(errno, path, setting));
    OwnedFd fd(raw);

    bool modemLines = false;
    bool regularFile = false;
    const bool terminal = ::isatty(fd.get()) == 1;
    if (terminal) {
        modemLines = configureTerminal(fd.get(), path, setting);
        if (modemLines) {
            const LineWaitResult wait = waitForModemLines(
                [&fd] {
                    // Ten seconds are too long to keep a stop signal waiting.
                    answerStopRequest();
                    return readModemLines(fd.get());
                },
                TIOCM_DSR, kOpenLineWait);
            if (wait.outcome == LineWait::Failed)
                throwUnavailable(path, setting, reasonFor(wait.error));
            if (wait.outcome == LineWait::TimedOut) {
                ::tcflush(fd.get(), TCIOFLUSH);
                throw DeviceTimeout("no data-set-ready from the synthesizer on " + path +
                                    " within 10 seconds");
            }
        }
    } else {
        // A file standing in for the device: each utterance is appended as it is.
        struct stat st {};
        if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
            regularFile = true;
            const int flags = ::fcntl(fd.get(), F_GETFL);
            if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_APPEND) != 0)
                throwUnavailable(path, setting, reasonFor(errno));
        }
    }

    // A regular file takes its bytes at once; every other device may stall, and is written
    // from a thread of its own.
    if (!regularFile)
        writer_ = std::make_unique<UtteranceWriter>(
            UtteranceWriter::Line{fd.get(), terminal, modemLines, setting, path});
    fd_ = fd.release();
    terminal_ = terminal;
    modemLines_ = modemLines;
    setting_ = setting;
    path_ = path;
}

void SerialSpeechLink::send(std::string_view bytes) {
    if (!isOpen()) throw DeviceTimeout("the speech link is not open");
    if (writer_) {
        check();
        if (!writer_->queue(std::string(bytes)))
            failSend("the synthesizer on " + path_ + " has not taken the " +
                     std::to_string(UtteranceWriter::maxUtterances) +
                     " utterances or 256 KiB still queued");
        return;
    }
    const milliseconds budget = serialTime(bytes.size(), setting_) + kLineWait;
    const WriteResult r = writeBefore(fd_, bytes, Clock::now() + budget);
    if (r.outcome == WriteOutcome::Done) return;
    if (r.outcome == WriteOutcome::Vanished)
        failSend(path_ + " went away while writing: " + reasonFor(r.error));
    if (r.outcome == WriteOutcome::Failed)
        failSend("writing to " + path_ + " failed: " + reasonFor(r.error));
    failSend(path_ + " took only " + std::to_string(r.written) + " of " +
             std::to_string(bytes.size()) + " bytes within " + std::to_string(budget.count()) +
             " ms");
}

bool SerialSpeechLink::settle(milliseconds bound) {
    return !writer_ || writer_->settle(bound);
}

void SerialSpeechLink::check() {
    if (!writer_) return;
    if (std::optional<std::string> why = writer_->failure()) failSend(*why);
}

void SerialSpeechLink::close() {
    if (!isOpen()) return;
    // The last utterance may still be on its way.
    const Clock::time_point deadline = Clock::now() + closeBound;
    if (writer_) writer_->finish(deadline);
    if (terminal_) waitForDrain(fd_, deadline);
    closeNow();
}

void SerialSpeechLink::closeNow() {
    writer_.reset();
    // Whatever is still queued is discarded, so that close(2) cannot wait up to 30 seconds
    // for a line that does not move.
    if (terminal_) ::tcflush(fd_, TCOFLUSH);
    ::close(fd_);
    fd_ = -1;
    terminal_ = false;
    modemLines_ = false;
    path_.clear();
}

void SerialSpeechLink::failSend(const std::string& why) {
    closeNow();
    throw DeviceTimeout(why);
}

}  // namespace voxline
