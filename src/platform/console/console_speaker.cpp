// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/console_speaker.hpp"

#include <chrono>

#include "platform/audio/audio_speaker.hpp"
#include "platform/console/console_device.hpp"

namespace voxline::console {

// thread_ is declared last in the class, so the mutex, the queue and the flag are all built before
// run() can touch them.
ConsoleSpeaker::ConsoleSpeaker(int fd) : fd_(fd), thread_([this] { run(); }) {}

ConsoleSpeaker::~ConsoleSpeaker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // run() returns as soon as it sees the flag, so tones still queued are dropped.
    wake_.notify_all();
    thread_.join();
    // Only after the join is it certain that no further tone can start behind this silence.
    speakerTone(fd_, 0, 0);
}

void ConsoleSpeaker::tone(int hz, double ticks) {
    // Clock ticks of 1/18.2 second.
    const int ms = static_cast<int>(ticks * 1000.0 / 18.2 + 0.5);
    // The length is rounded to the nearest millisecond, so 1 tick is 54.9 and becomes 55; one that
    // rounds to 0 queues nothing.
    if (hz <= 0 || ms <= 0) return;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= maxQueued) return;
        queue_.push_back({hz, ms});
    }
    wake_.notify_all();
}

void ConsoleSpeaker::beep() {
    tone(audio::AudioSpeaker::beepHz, audio::AudioSpeaker::beepTicks);
}

void ConsoleSpeaker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const Tone t = queue_.front();
        queue_.pop_front();
        // Unlocked for the device call, so that tone() can queue meanwhile.
        lock.unlock();
        // The kernel ends the tone by itself; the next one starts when this one is over.
        speakerTone(fd_, t.hz, t.ms);
        lock.lock();
        // A newly queued tone also wakes this wait, but the predicate looks at stopping_ alone, so
        // the current tone keeps its full length and only the destructor cuts it short.
        wake_.wait_for(lock, std::chrono::milliseconds(t.ms), [this] { return stopping_; });
    }
}

}  // namespace voxline::console
