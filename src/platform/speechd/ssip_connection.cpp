// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speechd/ssip_connection.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/media/media_table.hpp"

namespace voxline::speechd {

namespace {

// A reply line longer than this is no reply of the service.
constexpr std::size_t maxLine = 64 * 1024;

// The address as the service's client library reads it; that library is in the media module.
std::optional<media::ServiceAddress> serviceAddress(std::string& why) {
    // The media module can be missing or unloadable. In that case why already holds the reason,
    // and the caller reports it in place of an address.
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return std::nullopt;
    return media->serviceAddress(why);
}

// Rounded up, so that a wait that times out ends at the deadline, not just before it.
int remainingMs(Deadline deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // A deadline already past gives 0, so poll() looks once and returns. A negative number would
    // make it wait without end.
    return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

std::string serviceAddressText() {
    std::string why;
    const auto a = serviceAddress(why);
    // With no address to name, the reason takes its place in the message.
    if (!a) return why;
    if (a->unixSocket) return "unix socket " + a->socketName;
    return "inet socket " + a->host + ":" + std::to_string(a->port);
}

std::string SsipConnection::connect(Deadline deadline) {
    disconnect();
    // Emptied for each attempt because fail() keeps only the first reason it is given. An old one
    // would hide why this attempt failed.
    failure_.clear();
    std::string why;
    const auto a = serviceAddress(why);
    if (!a) return failure_ = why;
    sockaddr_storage where{};
    socklen_t length = 0;
    int family = AF_UNIX;
    if (a->unixSocket) {
        auto* un = reinterpret_cast<sockaddr_un*>(&where);
        un->sun_family = AF_UNIX;
        const std::string& path = a->socketName;
        // The closing zero is copied too, so the path must be shorter than sun_path. Linux gives
        // that 108 bytes, so 107 is the longest path taken.
        if (path.empty() || path.size() >= sizeof un->sun_path)
            return failure_ = "the service's socket name is not usable: " + path;
        std::memcpy(un->sun_path, path.c_str(), path.size() + 1);
        length = sizeof(sockaddr_un);
    } else {
        // Only a numeric address: a name to look up could wait on the network without bound.
        auto* in = reinterpret_cast<sockaddr_in*>(&where);
        in->sin_family = AF_INET;
        in->sin_port = htons(static_cast<std::uint16_t>(a->port));
        const std::string& host = a->host;
        const std::string numeric = host == "localhost" ? "127.0.0.1" : host;
        if (inet_pton(AF_INET, numeric.c_str(), &in->sin_addr) != 1)
            return failure_ = "the service's host must be a numeric address: " + host;
        length = sizeof(sockaddr_in);
        family = AF_INET;
    }
    // Non-blocking, so that connect, send and recv return at once and the only waiting is done in
    // waitFor(), which knows the deadline and the stop descriptor.
    fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return failure_ = std::string("no socket: ") + std::strerror(errno);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&where), length) != 0) {
        if (errno != EINPROGRESS) {
            // Read before disconnect(), whose close() may change errno.
            const std::string e = std::strerror(errno);
            disconnect();
            return failure_ =
                       "cannot reach speech-dispatcher at " + serviceAddressText() + ": " + e;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // Writable only means that the attempt is over; SO_ERROR tells how it went. When the time
        // runs out, error is still 0 and the message says "no answer".
        if (waitFor(POLLOUT, deadline, -1) != 1 ||
            getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            disconnect();
            return failure_ = "cannot reach speech-dispatcher at " + serviceAddressText() +
                              (error ? ": " + std::string(std::strerror(error)) : ": no answer");
        }
    }
    return {};
}

// May be called at any time, also twice in a row. The message numbers go with the connection they
// were given on, while failure_ stays for the owner to read afterwards.
void SsipConnection::disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    sent_.clear();
    ended_.clear();
}

bool SsipConnection::fitsCommandLine(std::string_view text) {
    // The cast matters where char is signed: the bytes of a UTF-8 letter would count as negative
    // there. They are above 126 and are refused, so such text can go only through speak().
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

// The first reason is kept, since later ones only follow from it. The result is false on every
// call, so that a bool method can return it directly.
bool SsipConnection::fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
    disconnect();
    return false;
}

int SsipConnection::waitFor(short events, Deadline deadline, int wakeFd) {
    for (;;) {
        // poll() passes over the descriptors that are -1.
        pollfd p[3] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The time left is worked out anew in each round, so a wait that signals interrupt again
        // and again still ends at the deadline.
        const int ready = poll(p, 3, remainingMs(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) {
            fail(std::string("cannot wait for speech-dispatcher: ") + std::strerror(errno));
            return -1;
        }
        // Looked at before the service's own descriptor, so the ending wins even when data is
        // ready. The descriptor is not read here and stays readable, which ends later waits too.
        if (p[1].revents & POLLIN) {
            fail("the speech link is ending");
            return -1;
        }
        // Unlike the stop, this leaves the connection open, so that the caller can still send a
        // command on it, such as CANCEL SELF.
        if (p[2].revents & POLLIN) {
            woken_ = true;
            return -1;
        }
        // A hang-up or an error on the descriptor also counts as ready; the send, recv or
        // getsockopt that follows finds out what happened.
        return ready == 0 ? 0 : 1;
    }
}

bool SsipConnection::writeAll(std::string_view bytes, Deadline deadline) {
    while (!bytes.empty()) {
        if (fd_ < 0) return false;
        // send() may take only part of the bytes, and the rest goes round again. MSG_NOSIGNAL
        // turns a closed peer into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return fail(std::string("speech-dispatcher went away: ") + std::strerror(errno));
        const int ready = waitFor(POLLOUT, deadline, -1);
        if (ready < 0) return false;
        if (ready == 0) return fail("speech-dispatcher stopped taking text");
    }
    return true;
}

std::optional<std::string> SsipConnection::readLine(Deadline deadline, int wakeFd) {
    for (;;) {
        // The deadline holds however fast the bytes come.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // One recv may bring several lines or half of one. What follows the first line end stays
        // in buffer_ for the next call.
        if (const auto end = buffer_.find("\r\n"); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            return line;
        }
        if (fd_ < 0) return std::nullopt;
        // Reached only when buffer_ holds no line end, so it measures one unfinished line and not
        // a pile of short ones.
        if (buffer_.size() > maxLine) {
            fail("speech-dispatcher sent a line longer than 64 KiB");
            return std::nullopt;
        }
        // Nothing on the time running out: the connection stays.
        if (waitFor(POLLIN, deadline, wakeFd) <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            fail("speech-dispatcher closed the connection");
            return std::nullopt;
        }
    }
}

std::optional<SsipReply> SsipConnection::readBlock(Deadline deadline, int wakeFd) {
    SsipReply r;
    std::size_t bytes = 0;
    for (;;) {
        const auto line = readLine(deadline, wakeFd);
        if (!line) return std::nullopt;
        const bool numbered = line->size() >= 4 && std::isdigit((*line)[0]) &&
                              std::isdigit((*line)[1]) && std::isdigit((*line)[2]) &&
                              ((*line)[3] == '-' || (*line)[3] == ' ');
        if (!numbered) {
            fail("speech-dispatcher sent a line that is not of its protocol");
            return std::nullopt;
        }
        r.code = std::atoi(line->substr(0, 3).c_str());
        // A blank after the code marks the last line. "225-7" and then "225 OK" give the code 225
        // and the single item "7"; the text of the last line is dropped.
        if ((*line)[3] == ' ') return r;
        bytes += line->size();
        if (r.items.size() == maxReplyLines || bytes > maxReplyBytes) {
            fail("speech-dispatcher sent a reply of more than " + std::to_string(maxReplyLines) +
                 " lines or 4 MiB");
            return std::nullopt;
        }
        r.items.push_back(line->substr(4));
    }
}

void SsipConnection::noteEvent(const SsipReply& event) {
    // An event's first item is its message's number; one this connection did not send, or
    // has stopped waiting for, is none of its business.
    if (event.items.empty()) return;
    const int message = std::atoi(event.items[0].c_str());
    if (sent_.count(message) == 0) return;
    if (event.code == 701) lastBegin_ = std::chrono::steady_clock::now();
    // 702 END and 703 CANCEL end a message.
    if (event.code == 702 || event.code == 703) ended_.insert(message);
}

std::optional<SsipReply> SsipConnection::exchange(std::string_view bytes, std::string_view what,
                                                  Deadline deadline) {
    if (!writeAll(std::string(bytes) + "\r\n", deadline)) return std::nullopt;
    for (;;) {
        auto r = readBlock(deadline);
        if (!r) {
            // Still connected here means that the time ran out. The connection is given up,
            // because a late answer would be taken for the reply to the next command.
            if (fd_ >= 0) fail("speech-dispatcher did not answer " + std::string(what));
            return std::nullopt;
        }
        // Codes from 700 to 799 are events, which the service may send between a command and its
        // reply.
        if (r->code >= 700 && r->code < 800) {
            noteEvent(*r);
            continue;
        }
        return r;
    }
}

std::optional<SsipReply> SsipConnection::command(std::string_view line, Deadline deadline) {
    if (!fitsCommandLine(line)) return std::nullopt;
    return exchange(line, line, deadline);
}

std::optional<int> SsipConnection::speak(std::string_view text, Deadline deadline) {
    const auto go = command("SPEAK", deadline);
    if (!go || go->code != 230) return std::nullopt;
    // The text ends at a line holding one dot, so a line that begins with a dot gets another.
    std::string data;
    data.reserve(text.size() + 8);
    bool lineStart = true;
    for (char c : text) {
        // Line ends of either kind become one CR LF and blank lines vanish: ".a", an empty line
        // and "b" are sent as "..a" and "b", then the closing dot.
        if (c == '\r' || c == '\n') {
            if (!lineStart) data += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') data += '.';
        data += c;
        lineStart = false;
    }
    if (!lineStart) data += "\r\n";
    // exchange() adds the CR LF that completes this last line.
    data += '.';
    const auto queued = exchange(data, "the text", deadline);
    if (!queued || queued->code != 225 || queued->items.empty()) {
        if (queued)
            fail("speech-dispatcher refused the text (" + std::to_string(queued->code) + ")");
        return std::nullopt;
    }
    const int message = std::atoi(queued->items[0].c_str());
    // Noted before anything more is read: whatever came behind the reply is still in buffer_, and
    // noteEvent() passes over numbers not in sent_.
    sent_.insert(message);
    return message;
}

bool SsipConnection::waitForEnd(int message, Deadline deadline, int wakeFd) {
    woken_ = false;
    // The end may have been noted already, while another exchange was reading; then nothing is
    // read here.
    while (ended_.count(message) == 0) {
        const auto event = readBlock(deadline, wakeFd);
        if (!event) return false;
        noteEvent(*event);
    }
    ended_.erase(message);
    sent_.erase(message);
    return true;
}

bool SsipConnection::drainEvents() {
    for (std::size_t read = 0; read < maxDrainedEvents && fd_ >= 0; ++read) {
        pollfd p{fd_, POLLIN, 0};
        // A line already in buffer_ does not show in poll(), so the buffer is searched first.
        if (buffer_.find("\r\n") == std::string::npos && poll(&p, 1, 0) <= 0) return true;
        const auto event = readBlock(std::chrono::steady_clock::now() + std::chrono::seconds(1));
        // Nothing read can also mean that a block was not complete within its second; only a
        // closed descriptor counts as the service being gone.
        if (!event) return fd_ >= 0;
        noteEvent(*event);
    }
    return fd_ >= 0;
}

}  // namespace voxline::speechd
