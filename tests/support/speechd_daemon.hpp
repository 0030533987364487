// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real speech-dispatcher daemon, started in a folder of its own: its configuration, its log,
// a private socket (reach it with SPEECHD_ADDRESS=unix_socket:<path>), the espeak-ng module, and
// its sound caught by ALSA's file plugin over the null device, appended to one file of raw
// 16-bit samples. The daemon never outlives the test: it dies with the process that started it.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.hpp"

namespace voxline::testing {

class SpeechdDaemon {
  public:
    SpeechdDaemon();
    ~SpeechdDaemon();
    SpeechdDaemon(const SpeechdDaemon&) = delete;
    SpeechdDaemon& operator=(const SpeechdDaemon&) = delete;

    // Empty when the daemon answers on its socket; otherwise why it does not.
    const std::string& problem() const { return problem_; }
    std::string address() const { return "unix_socket:" + socket_.string(); }
    // The file of raw samples that the daemon's sound output appends to.
    const std::filesystem::path& soundFile() const { return sound_; }
    // Every sample the daemon's sound output was handed so far.
    std::vector<std::int16_t> samples() const;
    // The daemon is killed at once, as by a crash: no goodbye on its socket.
    void kill();

  private:
    TempDir dir_;
    std::filesystem::path socket_ = dir_.path() / "speechd.sock";
    std::filesystem::path sound_ = dir_.path() / "voice.raw";
    pid_t pid_ = -1;
    std::string problem_;
};

// Samples loud enough to be speech, not the dither of silence.
std::size_t loudSamples(const std::vector<std::int16_t>& v);

}  // namespace voxline::testing
