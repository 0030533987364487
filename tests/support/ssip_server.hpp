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
    // silent: accepts connections and never answers, as a service that hangs.
    explicit SsipServer(std::filesystem::path socket, bool silent = false);
    ~SsipServer();
    SsipServer(const SsipServer&) = delete;
    SsipServer& operator=(const SsipServer&) = delete;

    std::string address() const { return "unix_socket:" + socket_.string(); }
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

  private:
    void serve();
    void talk(int client);
    void note(std::string what);

    std::filesystem::path socket_;
    bool silent_;
    int listener_ = -1;
    int stopFd_ = -1;
    std::atomic<bool> stopped_{false};
    mutable std::mutex lock_;
    std::vector<std::string> record_;
    std::thread thread_;
};

}  // namespace voxline::testing
