// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech link to the built-in synthesizer. It takes the same bytes a hardware synthesizer
// is sent, an utterance ended by a carriage return, and speaks each utterance through the
// sound output.
#include <string>
#include <string_view>

#include "platform/audio/audio_output.hpp"
#include "platform/speech_link.hpp"
#include "platform/voice/built_in_voice.hpp"

namespace voxline::voice {

class VoiceSpeechLink : public SpeechLink {
  public:
    // Bytes without a carriage return are kept up to this many; beyond, they are spoken as
    // they are, as a synthesizer with a full input buffer would.
    static constexpr std::size_t maxUnended = 64 * 1024;

    VoiceSpeechLink(audio::AudioOutput& output, BuiltInVoice& voice)
        : output_(output), voice_(voice) {}

    // Throws DeviceUnavailable when the sound device cannot be opened or the voice cannot be
    // loaded, with the reason.
    void open(const PortSetting& setting) override;
    // Queues each utterance ended by a carriage return and returns at once, never waiting
    // for speech. Throws DeviceTimeout when the sound device went away and cannot be opened
    // again, or when the queue is full, as a synthesizer with a full buffer would (the link
    // is then closed; what is queued is still spoken).
    void send(std::string_view bytes) override;
    // What is queued is still spoken.
    void close() override;
    bool isOpen() const override { return open_; }
    std::string voiceName() const override { return open_ ? voiceNameText(voice_.settings()) : ""; }
    // The voices of the engines inside the program; the speech service's are its own link's.
    std::vector<std::string> voiceNames() override;
    std::string chooseVoice(const VoiceSettings& settings) override {
        return voice_.configure(settings);
    }
    void stopSpeaking() override {
        unended_.clear();
        voice_.stop();
    }

  private:
    [[noreturn]] void fail(const std::string& why);

    audio::AudioOutput& output_;
    BuiltInVoice& voice_;
    bool open_ = false;
    std::string unended_;
    std::vector<std::string> voices_;  // asked once, at the first look
    bool voicesListed_ = false;
};

}  // namespace voxline::voice
