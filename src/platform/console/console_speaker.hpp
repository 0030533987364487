// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console's PC speaker, which stands in for the sound output where there is no sound
// device: the clicks, the beep and the tones, one after the other, on a thread of its own so
// that the program never waits for a tone.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/speaker.hpp"

namespace voxline::console {

class ConsoleSpeaker : public Speaker {
  public:
    // Tones kept waiting; more are dropped, as a sound card's queue would be full.
    static constexpr std::size_t maxQueued = 64;

    // fd is the console's, which stays the caller's and must outlive the speaker.
    explicit ConsoleSpeaker(int fd);
    // Silences the speaker and ends the thread.
    ~ConsoleSpeaker() override;
    ConsoleSpeaker(const ConsoleSpeaker&) = delete;
    ConsoleSpeaker& operator=(const ConsoleSpeaker&) = delete;

    void tone(int hz, double ticks) override;
    // The standard beep, the same as the sound output's.
    void beep() override;

  private:
    struct Tone {
        int hz;
        int ms;
    };
    void run();

    int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Tone> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace voxline::console
