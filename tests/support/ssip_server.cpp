#include "support/ssip_server.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace voxline::testing {

SsipServer::SsipServer(std::filesystem::path socket, bool silent)
    : socket_(std::move(socket)), silent_(silent) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socket_.c_str(), sizeof a.sun_path - 1);
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener_, 4) != 0)
        throw std::runtime_error("the test's SSIP server cannot listen at " + socket_.string());
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    thread_ = std::thread(&SsipServer::serve, this);
}

SsipServer::~SsipServer() {
    stop();
    thread_.join();
    ::close(listener_);
    ::close(stopFd_);
}

void SsipServer::stop() {
    if (stopped_.exchange(true)) return;
    std::filesystem::remove(socket_);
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
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        talk(client);
        ::close(client);
    }
}

void SsipServer::talk(int client) {
    std::string in;
    bool receiving = false;
    std::string text;
    int messages = 0;
    auto say = [&](const std::string& s) { send(client, s.data(), s.size(), MSG_NOSIGNAL); };
    auto event = [&](int code, int id, const char* what) {
        say(std::to_string(code) + "-" + std::to_string(id) + "\r\n" + std::to_string(code) +
            "-1\r\n" + std::to_string(code) + " " + what + "\r\n");
    };
    for (;;) {
        pollfd p[2] = {{client, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (poll(p, 2, -1) <= 0 || (p[1].revents & POLLIN)) return;
        char chunk[4096];
        const ssize_t n = recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        in.append(chunk, static_cast<std::size_t>(n));
        for (auto end = in.find("\r\n"); end != std::string::npos; end = in.find("\r\n")) {
            std::string line = in.substr(0, end);
            in.erase(0, end + 2);
            if (silent_) continue;
            if (receiving) {
                if (line != ".") {
                    if (line.starts_with(".")) line.erase(0, 1);
                    text += (text.empty() ? "" : "\n") + line;
                    continue;
                }
                receiving = false;
                const int id = ++messages;
                note("TEXT " + text);
                text.clear();
                say("225-" + std::to_string(id) + "\r\n225 OK MESSAGE QUEUED\r\n");
                event(701, id, "BEGIN");
                std::this_thread::sleep_for(speakingTime);  // the message is being spoken
                if (reportCancelled) {
                    note("CANCELED " + std::to_string(id));
                    event(703, id, "CANCELED");
                } else {
                    note("END " + std::to_string(id));
                    event(702, id, "END");
                }
                continue;
            }
            note(line);
            if (line == "SPEAK") {
                receiving = true;
                say("230 OK RECEIVING DATA\r\n");
            } else if (line == "LIST OUTPUT_MODULES") {
                say("250-espeak-ng\r\n250-flite\r\n250 OK MODULE LIST SENT\r\n");
            } else if (line == "LIST SYNTHESIS_VOICES") {
                say("249-English (America)\ten-US\tnone\r\n249-kal16\ten\tnone\r\n"
                    "249 OK VOICE LIST SENT\r\n");
            } else if (line == "QUIT") {
                say("231 HAPPY HACKING\r\n");
                return;
            } else if (line.starts_with("SET SELF ")) {
                say("200 OK SET\r\n");
            } else {
                say("300 ERR UNKNOWN COMMAND\r\n");
            }
        }
    }
}

}  // namespace voxline::testing
