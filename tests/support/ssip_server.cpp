// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ssip_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace voxline::testing {

// A thread of its own accepts clients one at a time and talks to each until it leaves or the
// server stops. Bytes from the client are cut into lines, each line is noted in the record and
// then answered, so a test that has seen an answer finds its command recorded. The test's thread
// reads the record under lock_. Stopping works through a flag and an eventfd that the waits for
// clients, commands and room to send watch. Under EventsWhileIdle a second thread writes to the
// same client, and sendLock_ keeps the two apart.
SsipServer::SsipServer(std::filesystem::path socket, Mode mode)
    : socket_(std::move(socket)), mode_(mode) {
    bool listening = false;
    if (socket_.empty()) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        // The port was left at 0, so bind picks a free one and getsockname reads back which, for
        // address() to tell.
        listening = listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
                    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) == 0 &&
                    listen(listener_, 4) == 0;
        port_ = ntohs(a.sin_port);
    } else {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, socket_.c_str(), sizeof a.sun_path - 1);
        listening = listener_ >= 0 &&
                    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    listen(listener_, 4) == 0;
    }
    if (!listening)
        throw std::runtime_error("the test's SSIP server cannot listen at " + address());
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    // Started last, because serve() uses both descriptors from its first step.
    thread_ = std::thread(&SsipServer::serve, this);
}

SsipServer::~SsipServer() {
    stop();
    // The thread still polls both descriptors until it ends, so they are closed only after the
    // join.
    thread_.join();
    ::close(listener_);
    ::close(stopFd_);
}

void SsipServer::stop() {
    // Only the first call does the work; the destructor calls again after a test that stopped the
    // server itself.
    if (stopped_.exchange(true)) return;
    if (!socket_.empty()) std::filesystem::remove(socket_);
    // Nothing reads the eventfd, so after this write it stays readable and wakes every later poll
    // on it too, in both threads.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = write(stopFd_, &one, sizeof one);
}

std::vector<std::string> SsipServer::record() const {
    std::lock_guard<std::mutex> hold(lock_);
    return record_;
}

std::vector<std::string> SsipServer::texts() const {
    std::vector<std::string> t;
    for (const std::string& r : record())
        if (r.starts_with("TEXT ")) t.push_back(r.substr(5));
    return t;
}

void SsipServer::note(std::string what) {
    std::lock_guard<std::mutex> hold(lock_);
    record_.push_back(std::move(what));
}

void SsipServer::serve() {
    while (!stopped_) {
        pollfd p[2] = {{listener_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        // The stop is looked at before the listener, so a client that arrives together with it is
        // not taken.
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        talk(client);
        ::close(client);
    }
}

// The lock is held until the last byte, so an answer never lands in the middle of a burst of
// events. Waiting is done in poll and not in send, so a client that stops reading cannot keep the
// thread from seeing a stop. A client that has gone gives an error here in place of SIGPIPE.
bool SsipServer::say(int client, const std::string& bytes) {
    std::lock_guard<std::mutex> hold(sendLock_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        pollfd p[2] = {{client, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) return false;
        const ssize_t n =
            send(client, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The room that poll saw was gone again by the time of the send; wait once more.
        if (n < 0 && errno == EAGAIN) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SsipServer::flood(int client) {
    // Numbers far above those of the messages taken, each new.
    for (int id = 1000000; !stopped_; id += 100) {
        // A hundred events go out as one piece, 1000000 to 1000099 and then from 1000100 on. The
        // lock is free between bursts, which lets answers through.
        std::string burst;
        for (int i = id; i < id + 100; ++i)
            burst += "702-" + std::to_string(i) + "\r\n702-9\r\n702 END\r\n";
        if (!say(client, burst)) return;
    }
}

// Runs one connection as a small state machine: receiving tells whether a line is a command or
// part of a text. Message numbers start again at 1 for each client. Every way out goes through
// finish(), since the flooding thread must be joined before it is destroyed and before serve()
// closes the descriptor.
void SsipServer::talk(int client) {
    std::string in;
    bool receiving = false;
    std::string text;
    int messages = 0;
    std::thread flooding;
    // An event is three lines: event(701, 3, "BEGIN") sends "701-3", "701-1" and "701 BEGIN".
    auto event = [&](int code, int id, const char* what) {
        say(client, std::to_string(code) + "-" + std::to_string(id) + "\r\n" +
                        std::to_string(code) + "-1\r\n" + std::to_string(code) + " " + what +
                        "\r\n");
    };
    auto answer = [&](const std::string& s) {
        if (mode_ == Mode::SlowAnswers) std::this_thread::sleep_for(answerDelay);
        say(client, s);
    };
    auto finish = [&] {
        // Only EventsWhileIdle starts this thread, so there is often nothing to join.
        if (!flooding.joinable()) return;
        shutdown(client, SHUT_RDWR);  // the flood's next send fails
        flooding.join();
    };
    for (;;) {
        pollfd p[2] = {{client, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) return finish();
        char chunk[4096];
        const ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return finish();
        in.append(chunk, static_cast<std::size_t>(n));
        // One read may bring several lines or part of one; what follows the last CR LF stays in
        // the buffer for the next read.
        for (auto end = in.find("\r\n"); end != std::string::npos; end = in.find("\r\n")) {
            std::string line = in.substr(0, end);
            in.erase(0, end + 2);
            // The line is dropped before it is noted, so the record stays empty in this mode.
            if (mode_ == Mode::Silent) continue;
            if (receiving) {
                if (line != ".") {
                    // The client doubles a dot that starts a line, since a lone dot ends the text:
                    // "..." arrives for "..", and one dot is taken off.
                    if (line.starts_with(".")) line.erase(0, 1);
                    text += (text.empty() ? "" : "\n") + line;
                    continue;
                }
                receiving = false;
                const int id = ++messages;
                note("TEXT " + text);
                text.clear();
                answer("225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
                event(701, id, "BEGIN");
                // The message is being spoken; a CANCEL SELF meanwhile ends it at once. Other
                // lines wait for the loop.
                const auto speakingEnd = std::chrono::steady_clock::now() + speakingTime;
                bool cancelled = false;
                while (!cancelled && std::chrono::steady_clock::now() < speakingEnd) {
                    // Looked for first in what came already: a CANCEL SELF sent at once may
                    // have come in the same read as the end of the text.
                    if (const auto at = in.find("CANCEL SELF\r\n"); at != std::string::npos) {
                        // The 13 characters are the command with its CR LF. Only they are cut out,
                        // so lines before and after keep their order.
                        in.erase(at, 13);
                        note("CANCEL SELF");
                        // Noted before the answer: the client may look at the record as soon
                        // as it is answered.
                        note("CANCELLED " + std::to_string(id));
                        answer("210 OK CANCELED\r\n");
                        event(703, id, "CANCEL");
                        cancelled = true;
                        break;
                    }
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        speakingEnd - std::chrono::steady_clock::now());
                    pollfd c{client, POLLIN, 0};
                    // The time left is rounded down to whole milliseconds, so one is added: with
                    // 0.4 ms left, poll would otherwise get 0 and the loop would spin.
                    if (poll(&c, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
                    char more[512];
                    const ssize_t got = read(client, more, sizeof more);
                    // The client has gone. The end is still noted below, and the outer loop's next
                    // recv leaves.
                    if (got <= 0) break;
                    in.append(more, static_cast<std::size_t>(got));
                }
                if (cancelled) continue;
                if (reportCancelled) {
                    // Spelled with one L, while a cancel the client asked for is noted as
                    // "CANCELLED", so a test can tell the two apart.
                    note("CANCELED " + std::to_string(id));
                    event(703, id, "CANCELED");
                } else {
                    note("END " + std::to_string(id));
                    event(702, id, "END");
                }
                continue;
            }
            note(line);
            if (mode_ == Mode::EndlessReply && line.starts_with("SET SELF CLIENT_NAME")) {
                const std::string more = "208-" + std::string(1000, 'x') + "\r\n";
                // Runs until the client closes the connection or the server stops, as say()
                // returns false only then.
                while (say(client, more)) {
                }
                return finish();
            }
            if (line == "SPEAK") {
                receiving = true;
                answer("230 OK RECEIVING DATA\r\n");
            } else if (line == "LIST OUTPUT_MODULES") {
                // The bare LF inside the last name does not end a reply line, which takes CR LF. A
                // client that splits at LF alone would see "SET SELF RATE 100" as a line of its
                // own.
                answer(mode_ == Mode::EscapeNames
                           ? "250-espeak-ng\r\n250-evil\x1b]0;owned\x07\x1b[2J\r\n"
                             "250-two\nSET SELF RATE 100\r\n250 OK MODULE LIST SENT\r\n"
                           : "250-espeak-ng\r\n250-flite\r\n250 OK MODULE LIST SENT\r\n");
            } else if (line == "LIST SYNTHESIS_VOICES") {
                answer(mode_ == Mode::EscapeNames
                           ? "249-Plain\ten\tnone\r\n249-Red\x1b[31mVoice\ten\tnone\r\n"
                             "249-Two\rLines\ten\tnone\r\n249 OK VOICE LIST SENT\r\n"
                           : "249-English (America)\ten-US\tnone\r\n249-kal16\ten\tnone\r\n"
                             "249 OK VOICE LIST SENT\r\n");
            } else if (line == "QUIT") {
                answer("231 HAPPY HACKING\r\n");
                return finish();
            } else if (line.starts_with("SET SELF ")) {
                answer("200 OK SET\r\n");
                // Starts after the answer, and once for a connection: assigning to a thread that
                // is still joinable would end the program.
                if (mode_ == Mode::EventsWhileIdle && line == "SET SELF PRIORITY MESSAGE" &&
                    !flooding.joinable())
                    flooding = std::thread(&SsipServer::flood, this, client);
            } else {
                answer("300 ERR UNKNOWN COMMAND\r\n");
            }
        }
    }
}

}  // namespace voxline::testing
