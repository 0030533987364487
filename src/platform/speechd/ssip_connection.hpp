// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One connection to speech-dispatcher in its own protocol (SSIP), with a deadline on every
// wait. The address is the one every client of the service uses (libspeechd reads
// SPEECHD_ADDRESS or takes the user's own socket). The protocol itself is spoken here rather
// than through libspeechd's calls, because those wait for a reply without a bound and end the
// whole process on a reply they cannot read, and a peer must never do either to this program.
// Every reply is bounded in lines and bytes, every wait in time whether or not bytes keep
// coming, and the events of messages this connection did not send are dropped unread.
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace voxline::speechd {

using Deadline = std::chrono::steady_clock::time_point;

struct SsipReply {
    int code = 0;                    // 2xx success, 3xx/4xx refusal
    std::vector<std::string> items;  // the lines before the last, without "NNN-"
    bool ok() const { return code >= 200 && code < 300; }
};

class SsipConnection {
  public:
    // A reply of more lines or bytes than these is no reply of the service.
    static constexpr std::size_t maxReplyLines = 64 * 1024;
    static constexpr std::size_t maxReplyBytes = 4 * 1024 * 1024;
    // The events one drainEvents() reads at most, so that a stream of them never keeps the
    // caller from its own work.
    static constexpr std::size_t maxDrainedEvents = 64;

    SsipConnection() = default;
    SsipConnection(const SsipConnection&) = delete;
    SsipConnection& operator=(const SsipConnection&) = delete;
    ~SsipConnection() { disconnect(); }

    // Connects to the service's address; the empty text, or why not.
    std::string connect(Deadline deadline);
    void disconnect();
    bool connected() const { return fd_ >= 0; }
    // The descriptor, for a wait beside another; -1 when not connected.
    int fd() const { return fd_; }
    // The reason the connection was lost or refused.
    const std::string& failure() const { return failure_; }
    // Every wait of this connection also ends, as a failure, once fd is readable: the owner is
    // ending and waits for nothing more. -1 for none.
    void setStopFd(int fd) { stopFd_ = fd; }

    // A text that may stand in a command line: no control byte that could end the line early
    // or reach a terminal when it is shown.
    static bool fitsCommandLine(std::string_view text);

    // Sends one command line and reads its reply, setting the events that come before it
    // aside; nothing when the service went away or did not answer in time. A line that does
    // not fit a command line is refused unsent.
    std::optional<SsipReply> command(std::string_view line, Deadline deadline);
    // SPEAK with one text (UTF-8, no line ends needed): the message's number, or nothing.
    std::optional<int> speak(std::string_view text, Deadline deadline);
    // Waits until the service reports the message ended (or was cancelled); false when it went
    // away, the time ran out, or wakeFd became readable.
    bool waitForEnd(int message, Deadline deadline, int wakeFd);
    // Reads whatever events are waiting, without waiting; false when the service went away.
    bool drainEvents();
    // When the service last reported a message begun; zero before the first.
    std::chrono::steady_clock::time_point lastBegin() const { return lastBegin_; }

  private:
    bool writeAll(std::string_view bytes, Deadline deadline);
    // Sends the bytes (one or more lines) and reads the reply after any events.
    std::optional<SsipReply> exchange(std::string_view bytes, std::string_view what,
                                      Deadline deadline);
    // Waits for the descriptor to be ready for events within the deadline: 1 ready, 0 the time
    // is up, -1 woken by wakeFd or the stop descriptor (noted in woken_ or failure_).
    int waitFor(short events, Deadline deadline, int wakeFd);
    // One line without its CR LF; nothing on a failure (which also disconnects).
    std::optional<std::string> readLine(Deadline deadline, int wakeFd = -1);
    // A reply or an event: the lines up to the one with a blank after its code.
    std::optional<SsipReply> readBlock(Deadline deadline, int wakeFd = -1);
    void noteEvent(const SsipReply& event);
    bool fail(std::string why);

    int fd_ = -1;
    std::string buffer_;
    std::string failure_;
    int stopFd_ = -1;
    std::set<int> sent_;   // messages queued by speak() and not yet waited for
    std::set<int> ended_;  // of those, the ones reported ended or cancelled
    bool woken_ = false;
    std::chrono::steady_clock::time_point lastBegin_{};
};

// The address the service is reached at, in words for a message: "unix socket /run/...".
std::string serviceAddressText();

}  // namespace voxline::speechd
