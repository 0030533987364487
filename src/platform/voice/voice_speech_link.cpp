// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/voice_speech_link.hpp"

#include <system_error>

#include "platform/errors.hpp"
#include "platform/spare_threads.hpp"
#include "platform/utterance_framing.hpp"
#include "platform/utterance_queue.hpp"
#include "platform/voice_list.hpp"

namespace voxline::voice {

VoiceSpeechLink::~VoiceSpeechLink() {
    waitForOpening();
}

void VoiceSpeechLink::openNow(const PortSetting& setting) {
    const std::string where = "COM" + std::to_string(setting.port) + " (the built-in voice)";
    if (const std::string why = output_.open(); !why.empty())
        throw DeviceUnavailable(where + " cannot be heard", "no sound device: " + why);
    if (output_.lost()) {
        if (const std::string why = output_.reopen(); !why.empty())
            throw DeviceUnavailable(where + " cannot be heard", "no sound device: " + why);
    }
    if (const std::string why = voice_.start(); !why.empty())
        throw DeviceUnavailable(where + " cannot speak", why);
}

void VoiceSpeechLink::open(const PortSetting& setting) {
    close();
    waitForOpening();
    openNow(setting);
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    outcome_ = OpeningOutcome{};
}

void VoiceSpeechLink::openInBackground(const PortSetting& setting) {
    close();
    waitForOpening();
    std::uint64_t opening = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        opening_ = true;
        openerRunning_ = true;
        opening = ++openings_;
        outcome_.reset();
    }
    try {
        runOnSpareThread([this, setting, opening] { finishOpening(setting, opening); });
    } catch (const std::system_error&) {
        // No thread to be had: the opening is made here, as open() makes it.
        {
            std::lock_guard<std::mutex> hold(lock_);
            opening_ = false;
            openerRunning_ = false;
        }
        open(setting);
    }
}

void VoiceSpeechLink::finishOpening(const PortSetting& setting, std::uint64_t opening) {
    std::string reason;
    try {
        openNow(setting);
    } catch (const DeviceUnavailable& e) {
        reason = e.osReason.empty() ? e.what() : e.osReason;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    std::lock_guard<std::mutex> hold(lock_);
    const bool current = opening_ && opening == openings_;
    if (reason.empty()) {
        // In their order, within the voice's bounds, which the waiting ones were kept to. After a
        // closing meanwhile they are still spoken, as a closing lets what is queued be spoken.
        for (std::string& u : waiting_) voice_.say(std::move(u));
        if (current) {
            open_ = true;
            outcome_ = OpeningOutcome{};
        }
    } else if (current) {
        outcome_ = OpeningOutcome{reason, waiting_.size()};
    }
    if (current) opening_ = false;
    waiting_.clear();
    waitingBytes_ = 0;
    openerRunning_ = false;
    openerEnded_.notify_all();
}

void VoiceSpeechLink::waitForOpening() {
    std::unique_lock<std::mutex> hold(lock_);
    openerEnded_.wait(hold, [this] { return !openerRunning_; });
}

std::optional<OpeningOutcome> VoiceSpeechLink::openingOutcome() {
    std::lock_guard<std::mutex> hold(lock_);
    if (opening_) return std::nullopt;
    return outcome_.value_or(OpeningOutcome{});
}

bool VoiceSpeechLink::isOpen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return open_ || opening_;
}

void VoiceSpeechLink::send(std::string_view bytes) {
    std::unique_lock<std::mutex> hold(lock_);
    if (opening_) {
        // Kept as the voice would keep them, to be handed to it in one go.
        const bool kept = frameUtterances(unended_, bytes, maxUnended, [this](std::string u) {
            if (!queueTakes(waiting_.size(), waitingBytes_, u.size(), waiting_.empty()))
                return false;
            waitingBytes_ += u.size();
            waiting_.push_back(std::move(u));
            return true;
        });
        if (kept) return;
        const std::size_t count = waiting_.size();
        hold.unlock();
        fail("the built-in voice has " + std::to_string(count) + " utterances still to speak");
    }
    if (!open_) throw DeviceTimeout("the speech link is not open");
    hold.unlock();
    // The sound server was restarted or went away: the device is opened again for this
    // utterance, or nobody can hear it and the link says so.
    if (output_.lost()) {
        if (const std::string why = output_.reopen(); !why.empty())
            fail("the sound device went away: " + why);
    }
    const bool taken = frameUtterances(unended_, bytes, maxUnended,
                                       [this](std::string u) { return voice_.say(std::move(u)); });
    if (!taken)
        fail("the built-in voice has " + std::to_string(voice_.pending()) +
             " utterances still to speak");
}

std::vector<std::string> VoiceSpeechLink::voiceNames() {
    waitForOpening();
    // The engines keep global state: they are asked on the voice's own thread.
    if (!voicesListed_) {
        voicesListed_ = voice_.onWorker([this] { voices_ = listBuiltInVoices().names; });
    }
    return voices_;
}

std::string VoiceSpeechLink::chooseVoice(const VoiceSettings& settings) {
    waitForOpening();
    return voice_.configure(settings);
}

void VoiceSpeechLink::stopSpeaking() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        unended_.clear();
        waiting_.clear();
        waitingBytes_ = 0;
    }
    voice_.stop();
}

void VoiceSpeechLink::close() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = false;
    if (opening_) {
        // What the opening finds is no longer anyone's concern; what waits is still spoken.
        opening_ = false;
        ++openings_;
        outcome_ = OpeningOutcome{};
    }
    unended_.clear();
}

void VoiceSpeechLink::fail(const std::string& why) {
    close();
    throw DeviceTimeout(why);
}

}  // namespace voxline::voice
