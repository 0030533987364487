// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speechd/speechd_speech_link.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

#include "platform/errors.hpp"
#include "platform/signal_free_thread.hpp"
#include "platform/speechd/service_voice.hpp"
#include "platform/speechd/ssip_connection.hpp"
#include "platform/stop_request.hpp"
#include "platform/utterance_framing.hpp"
#include "platform/voice/spoken_text.hpp"

namespace voxline::speechd {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for the worker looks for an ending signal.
constexpr std::chrono::milliseconds stopCheckEvery{20};

// Adds one to the descriptor's counter, which stays readable until it is read. A signal given
// before the worker reaches its poll is therefore not lost, and several in a row merge into one
// waking.
void signalFd(int fd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, sizeof one);
}
void clearFd(int fd) {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = read(fd, &value, sizeof value);
}

}  // namespace

SpeechdSpeechLink::SpeechdSpeechLink(voice::VoiceSettings settings)
    : settings_(std::move(settings)),
      wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      cancelFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      connection_(std::make_unique<SsipConnection>()) {
    // The end of the link ends every wait of the worker, whatever the service does.
    connection_->setStopFd(stopFd_);
}

SpeechdSpeechLink::~SpeechdSpeechLink() {
    if (worker_.joinable()) {
        waitUntilSpoken(finishBound);
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
            jobs_.clear();
        }
        wake();
        signalFd(stopFd_);
        signalFd(cancelFd_);
        worker_.join();
    }
    if (cancelFd_ >= 0) ::close(cancelFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
    if (stopFd_ >= 0) ::close(stopFd_);
}

void SpeechdSpeechLink::wake() {
    signalFd(wakeFd_);
}

void SpeechdSpeechLink::open(const PortSetting& setting) {
    close();
    const std::string where = "COM" + std::to_string(setting.port) + " (speech-dispatcher)";
    if (wakeFd_ < 0 || stopFd_ < 0 || cancelFd_ < 0)
        throw DeviceUnavailable(where + " cannot speak", "no event descriptor");
    std::unique_lock<std::mutex> hold(lock_);
    if (!worker_.joinable()) worker_ = startSignalFreeThread(&SpeechdSpeechLink::run, this);
    connectWanted_ = true;
    answered_ = false;
    hold.unlock();
    wake();
    hold.lock();
    // The worker's opening is bounded by openingBound; a second more for the handover. An
    // ending signal is answered meanwhile, as at every other wait of the program.
    const auto until = Clock::now() + openingBound + std::chrono::seconds(1);
    while (!answered_) {
        if (Clock::now() >= until)
            throw DeviceUnavailable(where + " cannot speak", "speech-dispatcher did not answer");
        changed_.wait_for(hold, stopCheckEvery, [this] { return answered_; });
        if (!answered_) answerStopRequest();
    }
    if (!setUpAnswer_.empty()) throw DeviceUnavailable(where + " cannot speak", setUpAnswer_);
    opened_ = setting;
    open_ = true;
}

std::string SpeechdSpeechLink::chooseVoice(const voice::VoiceSettings& settings) {
    if (!open_) {
        settings_ = settings;
        return {};
    }
    stopSpeaking();
    const voice::VoiceSettings before = settings_;
    {
        // The worker reads the settings only while it connects, which open() asks for and
        // waits on.
        std::lock_guard<std::mutex> hold(lock_);
        settings_ = settings;
    }
    try {
        open(opened_);
        return {};
    } catch (const DeviceUnavailable& e) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            settings_ = before;
        }
        try {
            open(opened_);
        } catch (const DeviceUnavailable&) {
            // The service went away meanwhile: the next line says so.
        }
        return e.osReason;
    }
}

void SpeechdSpeechLink::stopSpeaking() {
    unended_.clear();
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The one being said stays at the front until the worker is done with it.
        while (jobs_.size() > (busy_ ? 1u : 0u)) {
            queuedBytes_ -= jobs_.back().size();
            jobs_.pop_back();
        }
        if (!busy_) return;
        // Under the lock, so that the worker, which clears both under it, never finds the
        // descriptor signalled without the wish.
        cancelWanted_ = true;
        signalFd(cancelFd_);
    }
}

void SpeechdSpeechLink::send(std::string_view bytes) {
    if (!open_) throw DeviceTimeout("the speech link is not open");
    {
        std::lock_guard<std::mutex> hold(lock_);
        // lost_ is left set here; a later successful set-up for open() clears it.
        if (!lost_.empty()) {
            const std::string why = lost_;
            open_ = false;
            unended_.clear();
            throw DeviceTimeout(why);
        }
    }
    std::size_t waiting = 0;
    // The lock is taken for each utterance, not for the whole call, so the worker can start on the
    // first while the rest is still being cut. Utterances accepted before a refusal stay queued.
    const bool taken = frameUtterances(unended_, bytes, maxUnended, [&](std::string u) {
        std::lock_guard<std::mutex> hold(lock_);
        if (!queueTakes(jobs_.size(), queuedBytes_, u.size(), jobs_.empty())) {
            waiting = jobs_.size();
            return false;
        }
        queuedBytes_ += u.size();
        jobs_.push_back(std::move(u));
        return true;
    });
    wake();
    if (!taken)
        fail("speech-dispatcher has " + std::to_string(waiting) + " utterances still to speak");
}

// Leaves jobs_, the worker and the connection alone: what was queued is still spoken, and the next
// open() uses the same thread.
void SpeechdSpeechLink::close() {
    open_ = false;
    unended_.clear();
}

bool SpeechdSpeechLink::settle(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, bound,
                             [this] { return !lost_.empty() || busy_ || jobs_.empty(); });
}

void SpeechdSpeechLink::check() {
    std::string why;
    {
        std::lock_guard<std::mutex> hold(lock_);
        why = lost_;
    }
    if (open_ && !why.empty()) fail(why);
}

void SpeechdSpeechLink::fail(const std::string& why) {
    close();
    throw DeviceTimeout(why);
}

std::size_t SpeechdSpeechLink::pending() const {
    std::lock_guard<std::mutex> hold(lock_);
    return jobs_.size();
}

bool SpeechdSpeechLink::waitUntilSpoken(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> hold(lock_);
    // An utterance leaves jobs_ after its speech has ended, not when it is taken up, so an empty
    // queue means that nothing is still being spoken.
    return changed_.wait_for(hold, bound, [this] { return jobs_.empty() || !lost_.empty(); });
}

Clock::time_point SpeechdSpeechLink::lastBegin() const {
    std::lock_guard<std::mutex> hold(lock_);
    return lastBegin_;
}

void SpeechdSpeechLink::run() {
    SsipConnection& c = *connection_;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        if (stopping_) break;
        if (connectWanted_) {
            connectWanted_ = false;
            hold.unlock();
            const std::string answer = setUp();
            hold.lock();
            setUpAnswer_ = answer;
            answered_ = true;
            if (answer.empty()) lost_.clear();
            changed_.notify_all();
            continue;
        }
        if (!jobs_.empty() && lost_.empty()) {
            const std::string text = jobs_.front();
            busy_ = true;
            changed_.notify_all();  // the line is taken up: settle() answers
            hold.unlock();
            const bool spoken = speakOne(text);
            hold.lock();
            busy_ = false;
            // A stop that came as the utterance ended on its own finds nothing to cancel.
            if (cancelWanted_) {
                cancelWanted_ = false;
                clearFd(cancelFd_);
            }
            if (!jobs_.empty()) {
                queuedBytes_ -= jobs_.front().size();
                jobs_.pop_front();
            }
            if (!spoken && lost_.empty() && !stopping_) {
                lost_ = c.failure().empty() ? "speech-dispatcher stopped answering" : c.failure();
            }
            // What cannot be spoken any more is said by the next send, not kept.
            if (!lost_.empty()) {
                jobs_.clear();
                queuedBytes_ = 0;
            }
            lastBegin_ = std::max(lastBegin_, c.lastBegin());
            changed_.notify_all();
            continue;
        }
        // Idle: wait for work, and notice at once when the service goes away.
        hold.unlock();
        pollfd p[2] = {{wakeFd_, POLLIN, 0}, {c.fd(), POLLIN, 0}};
        poll(p, c.connected() ? 2 : 1, -1);
        if (p[0].revents & POLLIN) clearFd(wakeFd_);
        bool gone = false;
        if (c.connected() && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) gone = !c.drainEvents();
        hold.lock();
        if (gone && lost_.empty()) {
            // A restarted service is reached again; one that stays away is reported.
            hold.unlock();
            const std::string answer = setUp();
            hold.lock();
            if (!answer.empty()) {
                lost_ = "speech-dispatcher went away: " + answer;
                // Lines sent meanwhile are reported with the loss, not kept.
                jobs_.clear();
                queuedBytes_ = 0;
            }
            changed_.notify_all();
        }
    }
    c.disconnect();
}

std::string SpeechdSpeechLink::setUp() {
    SsipConnection& c = *connection_;
    const auto opening = Clock::now() + openingBound;
    const auto deadline = [opening] { return std::min(Clock::now() + answerBound, opening); };
    if (std::string why = c.connect(deadline()); !why.empty()) return why;
    std::string why = chooseServiceVoice(c, settings_, deadline);
    if (!why.empty() && Clock::now() >= opening)
        why = "speech-dispatcher did not finish the opening in " +
              std::to_string(openingBound.count()) + " s";
    return why;
}

bool SpeechdSpeechLink::speakOne(const std::string& bytes) {
    SsipConnection& c = *connection_;
    const std::string text = voice::spokenText(bytes);
    std::optional<int> id;
    if (c.connected()) id = c.speak(text, Clock::now() + answerBound);
    // The service was restarted since: reached again, it is given the utterance once more.
    if (!id && !c.connected() && setUp().empty()) id = c.speak(text, Clock::now() + answerBound);
    if (!id) return false;
    const auto bound = speakingBound + std::chrono::seconds(text.size() / 10);
    if (c.waitForEnd(*id, Clock::now() + bound, cancelFd_)) return true;
    bool cancel = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        cancel = cancelWanted_ && !stopping_;
        cancelWanted_ = false;
    }
    if (cancel) {
        clearFd(cancelFd_);
        // The service stops the message at once; its end comes as a CANCEL event.
        const auto r = c.command("CANCEL SELF", Clock::now() + answerBound);
        if (r && r->ok()) return true;
    }
    if (c.connected()) {
        c.disconnect();
        std::lock_guard<std::mutex> hold(lock_);
        if (lost_.empty() && !stopping_)
            lost_ = "speech-dispatcher did not finish an utterance in " +
                    std::to_string(bound.count()) + " s";
    }
    return false;
}

}  // namespace voxline::speechd
