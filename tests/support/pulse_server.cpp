// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pulse_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

// Runs a pulseaudio daemon and a parec recorder as child processes of a test. The constructor
// spawns the daemon and polls its socket until it accepts a connection, the process ends or 20 s
// pass. Recording goes from the null sink's monitor through parec's standard output into a file,
// which recorded() reads back as samples. Both process ids use -1 for no process, and the
// destructor ends the recorder before the server it reads from.
extern char** environ;

namespace voxline::testing {

namespace {

// A completed connect shows that the server is listening, which the mere presence of a socket file
// would not.
bool answers(const std::filesystem::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool PulseServer::installed() {
    return ::access("/usr/bin/pulseaudio", X_OK) == 0 && ::access("/usr/bin/parec", X_OK) == 0;
}

PulseServer::PulseServer(PulseConfiguration configuration, RenderedAhead renderedAhead) {
    const std::filesystem::path run = dir_.path() / "run";
    std::filesystem::create_directories(run);
    // spawn passes this folder as XDG_RUNTIME_DIR, which by convention only its owner may enter.
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    const std::filesystem::path socketPath = dir_.path() / "native";
    server_ = "unix:" + socketPath.string();
    // Staying in the foreground keeps the spawned pid the server's own, so waitpid and stop act on
    // the right process.
    std::vector<std::string> args = {"pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--log-target=stderr"};
    // Without -n the server first runs its default script, Debian's configuration; its own
    // always-there sink gives way to ours, which becomes the default.
    if (configuration == PulseConfiguration::Bare) args.push_back("-n");
    // Each module line is one argument after its -L; no shell splits it at the spaces.
    for (const std::string& module :
         {std::string("module-null-sink sink_name=voxline_test rate=22050 channels=1 "
                      "format=s16le") +
              (renderedAhead == RenderedAhead::Kept ? " norewinds=1" : ""),
          "module-native-protocol-unix auth-anonymous=1 socket=" + socketPath.string()})
        args.insert(args.end(), {"-L", module});
    daemon_ = spawn(args, dir_.path() / "server.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answers(socketPath)) {
        int status = 0;
        // The test for a failed spawn comes first, since waitpid with -1 would wait for any child.
        // A match means the child is reaped, so the pid is cleared and stop cannot signal a reused
        // number.
        if (daemon_ < 0 || ::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            failure_ = "pulseaudio ended at once: " + bytesOf(dir_.path() / "server.log");
            return;
        }
        // daemon_ keeps its pid here, so the destructor still ends the silent server.
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "pulseaudio did not answer within 20 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached only once the server answers; a failed start leaves both overrides unset.
    serverEnv_.emplace("PULSE_SERVER", server_);
    driverEnv_.emplace("SDL_AUDIODRIVER", std::nullopt);
}

PulseServer::~PulseServer() {
    stop(recorder_);
    stop(daemon_);
}

void PulseServer::startRecording(int latencyMs) {
    recorder_ = spawn({"parec", "--server=" + server_, "--device=voxline_test.monitor", "--raw",
                       "--format=s16le", "--rate=22050", "--channels=1",
                       "--latency-msec=" + std::to_string(latencyMs)},
                      recordingPath());
}

std::vector<std::int16_t> PulseServer::recorded() const {
    const std::string bytes = bytesOf(recordingPath());
    // Halving drops an odd last byte, as when the file is read mid-sample: 5 bytes give 2 samples.
    std::vector<std::int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

pid_t PulseServer::spawn(const std::vector<std::string>& args, const std::filesystem::path& out) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v = *e;
        if (v.starts_with("HOME=") || v.starts_with("XDG_RUNTIME_DIR=")) continue;
        env.emplace_back(v);
    }
    // The server's cookie and runtime files go to the test's own folder, not the user's.
    env.push_back("HOME=" + dir_.path().string());
    env.push_back("XDG_RUNTIME_DIR=" + (dir_.path() / "run").string());
    // These pointers borrow from args and env, so env must be complete before they are taken.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string log = (dir_.path() / (args[0] + ".err")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Asks with SIGTERM, then forces the end after 5 s. Clearing pid through the reference makes a
// second call do nothing.
void PulseServer::stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means still running; the pid or an error ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

}  // namespace voxline::testing
