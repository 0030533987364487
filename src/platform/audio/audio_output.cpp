// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/audio_output.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/media/media_table.hpp"
#include "platform/signal_free_thread.hpp"

namespace voxline::audio {

namespace {

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The user's sound server is spoken to directly unless SDL_AUDIODRIVER names another way.
bool tryServerFirst() {
    // Unset and empty both count as no choice, so the server is tried; a value such as "alsa"
    // skips it.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver == nullptr || *driver == '\0') return true;
    const std::string d = driver;
    return d == "pulseaudio" || d == "pulse" || d == "pipewire";
}

}  // namespace

AudioOutput::AudioOutput() : ring_(voiceCapacity) {}

bool AudioOutput::deviceLeftBehind() {
    // No device was ever had where the media module was never loaded.
    if (!media::mediaLoaded()) return false;
    std::string why;
    return media::mediaTable(why)->soundDeviceLeftBehind();
}

AudioOutput::~AudioOutput() {
    {
        std::lock_guard<std::mutex> hold(stateLock_);
        // Set under the lock, so the steward cannot miss it between testing its condition and
        // falling asleep.
        stopping_ = true;
    }
    stateChanged_.notify_all();
    // The fill works on this object's queues, so the steward must have ended before the members
    // are destroyed.
    if (steward_.joinable()) steward_.join();
}

void AudioOutput::start() {
    startOnDemand();
    std::lock_guard<std::mutex> hold(stateLock_);
    setUpWanted_ = true;
    stateChanged_.notify_all();
}

void AudioOutput::startOnDemand() {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (started_) return;
    started_ = true;
    steward_ = startSignalFreeThread(&AudioOutput::steward, this);
}

// A plain wish counts while Starting or Released. After a failure only restartWanted_ brings
// another attempt, so queued sounds do not retry a missing device again and again.
bool AudioOutput::setUpDue() const {
    return restartWanted_ || (phase_ == Phase::Starting && (setUpWanted_ || wanted_)) ||
           (phase_ == Phase::Released && wanted_);
}

std::string AudioOutput::waitForAnswer(std::unique_lock<std::mutex>& hold, std::uint64_t after) {
    if (!stateChanged_.wait_for(hold, answerBound, [&] { return answers_ > after; }))
        return "the sound device did not answer within " + std::to_string(answerBound.count()) +
               " seconds";
    return failure_;
}

std::string AudioOutput::open() {
    start();
    std::unique_lock<std::mutex> hold(stateLock_);
    if (phase_ == Phase::Failed) {
        // A device that could not be had before is tried once more.
        restartWanted_ = true;
        stateChanged_.notify_all();
        return waitForAnswer(hold, answers_);
    }
    // With 0 any earlier answer will do: the first call waits until answers_ reaches 1, a later
    // one returns failure_ at once.
    return waitForAnswer(hold, 0);
}

std::string AudioOutput::reopen() {
    start();
    std::unique_lock<std::mutex> hold(stateLock_);
    restartWanted_ = true;
    stateChanged_.notify_all();
    return waitForAnswer(hold, answers_);
}

bool AudioOutput::isOpen() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return started_ && phase_ != Phase::Failed;
}

bool AudioOutput::tried() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return answers_ > 0;
}

bool AudioOutput::running() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return phase_ == Phase::Running;
}

bool AudioOutput::lost() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    // A device that never ran counts as missing, not lost.
    if (phase_ == Phase::Failed) return everRunning_;
    return phase_ == Phase::Running && device_ != nullptr && device_->lost();
}

std::string AudioOutput::failure() const {
    std::lock_guard<std::mutex> hold(stateLock_);
    return failure_;
}

void AudioOutput::wantDevice() {
    std::lock_guard<std::mutex> hold(stateLock_);
    if (phase_ == Phase::Running && device_ != nullptr) {
        device_->soundQueued();
        return;
    }
    // A wish already standing needs no second wake-up, so a burst of syllables notifies the
    // steward once.
    if (phase_ == Phase::Running || wanted_) return;
    wanted_ = true;
    stateChanged_.notify_all();
}

bool AudioOutput::somethingQueued() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ringSize_ > 0 || !tones_.idle();
}

std::string AudioOutput::setUp() {
    const FillSamples fill = [this](std::int16_t* out, std::size_t n) { mix(out, n); };
    std::string why;
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return why;
    // Each way tried is named with its reason when none gives a device.
    std::string serverWhy;
    if (device_ == nullptr && tryServerFirst()) {
        auto server = media->serverSoundDevice(fill, [this] { return somethingQueued(); });
        serverWhy = server->resume();
        if (serverWhy.empty()) {
            std::lock_guard<std::mutex> hold(stateLock_);
            device_ = std::move(server);
            return {};
        }
    }
    if (device_ == nullptr) {
        auto sdl = media->sdlSoundDevice(fill);
        std::lock_guard<std::mutex> hold(stateLock_);
        device_ = std::move(sdl);
    }
    std::string failure = device_->resume();
    if (!failure.empty() && !serverWhy.empty())
        failure = "the sound server (PulseAudio): " + serverWhy + "; SDL: " + failure;
    return failure;
}

void AudioOutput::steward() {
    std::unique_lock<std::mutex> hold(stateLock_);
    for (;;) {
        if (stopping_) break;
        const bool restart = restartWanted_;
        if (setUpDue()) {
            restartWanted_ = false;
            wanted_ = false;
            const bool first = phase_ == Phase::Starting;
            const bool afterFailure = phase_ == Phase::Failed;
            hold.unlock();
            if (afterFailure) {
                // Tones asked for while no device could be had belong to keys long past: the
                // device that comes now plays only what comes after them.
                std::lock_guard<std::mutex> queue(lock_);
                tones_.clear();
            }
            if (restart && device_ != nullptr) device_->restart();
            std::string why = setUp();
            // A sound server restarted while the device was let go is found again only by a
            // fresh start of the sound system.
            if (!why.empty() && !restart && !first && device_ != nullptr) {
                device_->restart();
                why = device_->resume();
            }
            if (!why.empty()) {
                // Tones queued while the device was gone belong to keys long past.
                std::lock_guard<std::mutex> queue(lock_);
                tones_.clear();
            }
            hold.lock();
            lastSoundNs_ = nowNs();
            phase_ = why.empty() ? Phase::Running : Phase::Failed;
            // What was queued while the device was set up is played by it now: a wish for the
            // device left standing would take it up again the moment the silence lets it go,
            // and keep it awake for another idleRelease.
            wanted_ = false;
            if (why.empty()) everRunning_ = true;
            failure_ = why;
            ++answers_;
            stateChanged_.notify_all();
            continue;
        }
        if (phase_ == Phase::Running) {
            const auto last = std::chrono::steady_clock::time_point(
                std::chrono::nanoseconds(lastSoundNs_.load(std::memory_order_acquire)));
            const auto now = std::chrono::steady_clock::now();
            if (somethingQueued()) {
                stateChanged_.wait_for(hold, idleRelease);
                continue;
            }
            if (now < last + idleRelease) {
                stateChanged_.wait_until(hold, last + idleRelease);
                continue;
            }
            // Anything queued from now on finds the device let go and asks for it again.
            phase_ = Phase::Released;
            hold.unlock();
            device_->suspend();
            releases_.fetch_add(1, std::memory_order_release);
            hold.lock();
            stateChanged_.notify_all();
            continue;
        }
        stateChanged_.wait(hold, [this] { return stopping_ || setUpDue(); });
    }
    // Taken out under the lock: a sound queued from now on finds no device to hand it to.
    std::unique_ptr<SoundDevice> device = std::move(device_);
    hold.unlock();
    device.reset();
    // SDL keeps an error text for each thread that called it; this one is not SDL's own.
    if (media::mediaLoaded()) {
        std::string why;
        media::mediaTable(why)->soundThreadEnds();
    }
}

void AudioOutput::playTone(int hz, std::int64_t samples) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        tones_.add({hz, samples});
    }
    // Called after lock_ is released, since it takes stateLock_.
    wantDevice();
}

void AudioOutput::holdTone(int hz, std::int64_t samples) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        tones_.add({hz, samples});
    }
    held_.store(true, std::memory_order_release);
}

void AudioOutput::releaseHeldTones() {
    if (held_.exchange(false, std::memory_order_acq_rel)) wantDevice();
}

std::size_t AudioOutput::playVoice(const std::int16_t* samples, std::size_t n) {
    std::size_t take = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // A full ring takes nothing and older samples are not overwritten. With room for 3 and 5
        // offered, 3 is returned and the caller must offer the other 2 again.
        take = std::min(n, ring_.size() - ringSize_);
        for (std::size_t i = 0; i < take; ++i)
            ring_[(ringStart_ + ringSize_ + i) % ring_.size()] = samples[i];
        ringSize_ += take;
    }
    if (take > 0) wantDevice();
    return take;
}

void AudioOutput::dropVoice() {
    std::lock_guard<std::mutex> hold(lock_);
    ringStart_ = ringSize_ = 0;
}

std::size_t AudioOutput::voiceQueued() const {
    std::lock_guard<std::mutex> hold(lock_);
    return ringSize_;
}

std::chrono::steady_clock::time_point AudioOutput::lastVoiceOnset() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::nanoseconds(onsetNs_.load(std::memory_order_acquire)));
}

void AudioOutput::mix(std::int16_t* out, std::size_t n) {
    // Whatever the queues cannot fill stays silent.
    std::memset(out, 0, n * sizeof *out);
    bool onset = false, sounded = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const std::size_t take = std::min(n, ringSize_);
        for (std::size_t i = 0; i < take; ++i) {
            out[i] = ring_[(ringStart_ + i) % ring_.size()];
            // Leading zeros do not count as the onset, and zeros within an utterance do not start
            // a new one, because the flag holds until the ring runs empty.
            if (!voiceSounding_ && out[i] != 0) voiceSounding_ = onset = true;
        }
        ringStart_ = (ringStart_ + take) % ring_.size();
        ringSize_ -= take;
        if (ringSize_ == 0) voiceSounding_ = false;
        // Asked before mixing, so a tone that ends within this block still counts as sound.
        sounded = take > 0 || !tones_.idle();
        // Must follow the voice copy, which assigns to the buffer and would wipe out the tones.
        tones_.mixInto(out, n);
    }
    if (onset || sounded) {
        const std::int64_t now = nowNs();
        if (onset) onsetNs_.store(now, std::memory_order_release);
        lastSoundNs_.store(now, std::memory_order_release);
    }
    // Counts the whole block, silence included.
    played_.fetch_add(n, std::memory_order_relaxed);
}

}  // namespace voxline::audio
