// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/voice_speech_link.hpp"

#include "platform/errors.hpp"
#include "platform/utterance_framing.hpp"
#include "platform/voice_list.hpp"

namespace voxline::voice {

void VoiceSpeechLink::open(const PortSetting& setting) {
    close();
    const std::string where = "COM" + std::to_string(setting.port) + " (the built-in voice)";
    if (const std::string why = output_.open(); !why.empty())
        throw DeviceUnavailable(where + " cannot be heard", "no sound device: " + why);
    if (output_.lost()) {
        if (const std::string why = output_.reopen(); !why.empty())
            throw DeviceUnavailable(where + " cannot be heard", "no sound device: " + why);
    }
    if (const std::string why = voice_.start(); !why.empty())
        throw DeviceUnavailable(where + " cannot speak", why);
    open_ = true;
}

void VoiceSpeechLink::send(std::string_view bytes) {
    if (!open_) throw DeviceTimeout("the speech link is not open");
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
    // The engines keep global state: they are asked on the voice's own thread.
    if (!voicesListed_) {
        voicesListed_ = voice_.onWorker([this] { voices_ = listBuiltInVoices().names; });
    }
    return voices_;
}

void VoiceSpeechLink::close() {
    open_ = false;
    unended_.clear();
}

void VoiceSpeechLink::fail(const std::string& why) {
    close();
    throw DeviceTimeout(why);
}

}  // namespace voxline::voice
