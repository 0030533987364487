// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small speech-dispatcher of the test's own: it listens on a unix socket (reach it with
// SPEECHD_ADDRESS=unix_socket:<path>), answers the protocol's commands, takes each text, and
// reports every message begun and, a little later, ended. It records what it received.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace voxline::testing {

class SsipServer {
  public:
    // How the service behaves: as it should, or in one of the ways a hostile or broken one
    // does.
    enum class Mode {
        Answering,
        Silent,           // accepts connections and never answers, as a service that hangs
        EndlessReply,     // answers the client's name with continuation lines without end
        EventsWhileIdle,  // answers, and sends end events of messages never sent, without end
        SlowAnswers,      // each answer comes answerDelay after its command
        EscapeNames,      // lists module and voice names holding escape codes and line ends
    };
    // An empty socket path listens on the loopback address at a free port instead.
    explicit SsipServer(std::filesystem::path socket, Mode mode = Mode::Answering);
    SsipServer(std::filesystem::path socket, bool silent)
        : SsipServer(std::move(socket), silent ? Mode::Silent : Mode::Answering) {}
    ~SsipServer();
    SsipServer(const SsipServer&) = delete;
    SsipServer& operator=(const SsipServer&) = delete;

    std::string address() const {
        return socket_.empty() ? "inet_socket:127.0.0.1:" + std::to_string(port_)
                               : "unix_socket:" + socket_.string();
    }
    // Every command line and every text taken, in order: "SET SELF RATE 0", "TEXT I am here",
    // and "END 3" when the end of message 3 was reported.
    std::vector<std::string> record() const;
    std::vector<std::string> texts() const;  // the texts alone
    // The service goes away: the client's connection is closed and no new one is taken.
    void stop();

    // How long a message is spoken before its end is reported.
    std::chrono::milliseconds speakingTime{30};
    // Each message is reported cancelled (703 CANCELED), as when another client's message of
    // higher priority or a stop cut it off, in place of ended (702 END).
    std::atomic<bool> reportCancelled{false};
    // How long a SlowAnswers service takes over each answer.
    std::chrono::milliseconds answerDelay{1500};

  private:
    void serve();
    void talk(int client);
    void note(std::string what);
    // Sends bytes whole; false once the client is gone.
    bool say(int client, const std::string& bytes);
    // EventsWhileIdle: end events of numbers never used, as fast as the client takes them.
    void flood(int client);

    std::filesystem::path socket_;
    Mode mode_;
    int port_ = 0;
    std::mutex sendLock_;  // the answers and the flood of events, each message whole
    int listener_ = -1;
    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    mutable std::mutex lock_;
    std::vector<std::string> record_;
    std::thread thread_;
};

}  // namespace voxline::testing
