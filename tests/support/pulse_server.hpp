// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real PulseAudio server of the test's own, as a user's session would run it: Debian's
// pulseaudio with one null sink at the output's own format, on a private socket that the
// sound output finds through PULSE_SERVER. What reaches the sink is recorded from its monitor.
// It runs bare (those two modules alone) or with Debian's default configuration besides
// (/etc/pulse/default.pa, which loads module-suspend-on-idle among others).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {

enum class PulseConfiguration { Bare, DebianDefault };

class PulseServer {
  public:
    // What the sink does with the silence it rendered ahead when a stream brings sound after
    // running dry. PulseAudio's way, as on a sound card, is to take it back and play the sound
    // in its place; but the monitor may have handed that silence to the recording already, and
    // the recording then lacks the start of the sound, by more the more the machine is loaded.
    // Kept, the sound follows the silence, and the recording holds every sample the sink played.
    enum class RenderedAhead { TakenBack, Kept };
    explicit PulseServer(PulseConfiguration configuration = PulseConfiguration::Bare,
                         RenderedAhead renderedAhead = RenderedAhead::TakenBack);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    static bool installed();
    // Empty when the server is up; otherwise why not.
    const std::string& failure() const { return failure_; }
    // The server's process.
    pid_t pid() const { return daemon_; }
    // Records what reaches the sink from now on, asking the server to hand the recording on
    // within latencyMs.
    void startRecording(int latencyMs = 50);
    // The 16-bit samples recorded so far.
    std::vector<std::int16_t> recorded() const;
    // The file the recording grows in: raw 16-bit mono samples at the output's rate.
    std::filesystem::path recordingPath() const { return dir_.path() / "recorded.raw"; }

  private:
    pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& out);
    static void stop(pid_t& pid);

    TempDir dir_;
    std::string server_;
    std::optional<ScopedEnv> serverEnv_, driverEnv_;
    pid_t daemon_ = -1, recorder_ = -1;
    std::string failure_;
};

}  // namespace voxline::testing
