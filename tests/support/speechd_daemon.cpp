// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/speechd_daemon.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "support/disk_audio.hpp"

namespace voxline::testing {

namespace {

// Starts speech-dispatcher as a child process with a configuration written for it, and waits until
// its socket takes a connection. The constructor does not throw when the daemon cannot run: it
// leaves a reason in problem_, and the test is expected to look there first. pid_ is above zero
// only while there is a child still to be killed and reaped, which kill() and the destructor rely
// on.
constexpr const char* moduleDir = "/usr/lib/speech-dispatcher-modules";

// Each try uses a fresh socket and closes it at once, since only the success of connect matters.
// The address starts zeroed and one byte is held back, so a path that is cut still ends in a null.
bool answers(const std::filesystem::path& socket) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socket.c_str(), sizeof a.sun_path - 1);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p) << text;
}

}  // namespace

SpeechdDaemon::SpeechdDaemon() {
    const std::filesystem::path d = dir_.path();
    if (!std::filesystem::exists(std::string(moduleDir) + "/sd_espeak-ng")) {
        problem_ = "speech-dispatcher's espeak-ng module is not installed";
        return;
    }
    std::filesystem::create_directories(d / "conf" / "modules");
    std::filesystem::create_directories(d / "log");
    // ALSA reads the daemon's ~/.asoundrc: HOME is this folder. The file is appended to at
    // every opening of the device, so each utterance adds its samples after the last one's.
    writeFile(d / ".asoundrc", "pcm.voxline_catch { type file slave.pcm \"null\" file \"" +
                                   sound_.string() + "\" format \"raw\" truncate false }\n");
    writeFile(d / "conf" / "speechd.conf",
              "LogDir \"" + (d / "log").string() +
                  "\"\n"
                  "AudioOutputMethod \"alsa\"\n"
                  "AudioALSADevice \"voxline_catch\"\n"
                  "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                  "DefaultModule espeak-ng\n");
    writeFile(d / "conf" / "modules" / "espeak-ng.conf", "");
    const std::string home = "HOME=" + d.string();
    // The strings are built before the fork and outlive it, so the child only has to point at them
    // in argv and env.
    const std::string conf = (d / "conf").string(), log = (d / "log").string();
    const std::string pidFile = (d / "speechd.pid").string(), socket = socket_.string();
    // Taken before the fork for the child to compare with: the death signal covers only a parent
    // that dies after prctl, so a child that finds another parent by then leaves by itself.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // Dies with the test, however the test ends; its idle time-out is a second net.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        if (::chdir(d.c_str()) != 0) ::_exit(127);
        // The daemon gets these variables alone, so the settings of whoever runs the test do not
        // reach it.
        const char* env[] = {"PATH=/usr/bin:/bin", home.c_str(), "LANG=C.UTF-8", nullptr};
        const char* argv[] = {"speech-dispatcher",
                              "-s",
                              "-t",
                              "120",
                              "-c",
                              "unix_socket",
                              "-S",
                              socket.c_str(),
                              "-C",
                              conf.c_str(),
                              "-P",
                              pidFile.c_str(),
                              "-L",
                              log.c_str(),
                              "-m",
                              moduleDir,
                              nullptr};
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve("/usr/bin/speech-dispatcher", const_cast<char**>(argv), const_cast<char**>(env));
        ::_exit(127);
    }
    if (pid_ < 0) {
        problem_ = "cannot start a process for speech-dispatcher";
        return;
    }
    int status = 0;
    bool ended = false;
    const bool up = eventually(
        [&] {
            // Looked at before the socket, so that a daemon that ended at once stops the wait
            // early. This call also reaps the child and keeps its status for the message below.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) return ended = true;
            return answers(socket_);
        },
        std::chrono::seconds(15));
    if (ended || !up) {
        // 127 is the status the child gives when execve returns, which it does only on failure.
        problem_ = ended ? (WIFEXITED(status) && WEXITSTATUS(status) == 127
                                ? "speech-dispatcher is not installed"
                                : "speech-dispatcher ended at its start")
                         : "speech-dispatcher did not open its socket within 15 s";
        // Already reaped, so its number may go to another process and must not be signalled. A
        // daemon that is merely too slow keeps its pid_, and the destructor kills it.
        if (ended) pid_ = -1;
    }
}

SpeechdDaemon::~SpeechdDaemon() {
    kill();
}

void SpeechdDaemon::kill() {
    // Makes a second call harmless, as when a test kills the daemon and the destructor follows.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    // Its output module is a process of its own that notices the end of the daemon by itself.
}

std::vector<std::int16_t> SpeechdDaemon::samples() const {
    const std::string bytes = bytesOf(sound_);
    // Two bytes make a sample, in the machine's own byte order. An odd last byte is left out: 7
    // bytes give 3 samples.
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::copy_n(bytes.data(), v.size() * 2, reinterpret_cast<char*>(v.data()));
    return v;
}

// The limits themselves do not count: 300 and -300 are quiet, 301 and -301 are loud.
std::size_t loudSamples(const std::vector<std::int16_t>& v) {
    return static_cast<std::size_t>(
        std::count_if(v.begin(), v.end(), [](std::int16_t s) { return s > 300 || s < -300; }));
}

}  // namespace voxline::testing
