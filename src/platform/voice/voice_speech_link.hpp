// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech link to the built-in synthesizer. It takes the same bytes a hardware synthesizer
// is sent, an utterance ended by a carriage return, and speaks each utterance through the
// sound output.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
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
    // Waits for an opening still under way (within the sound output's and the engine's bounds).
    ~VoiceSpeechLink() override;
    VoiceSpeechLink(const VoiceSpeechLink&) = delete;
    VoiceSpeechLink& operator=(const VoiceSpeechLink&) = delete;

    // Throws DeviceUnavailable when the sound device cannot be opened or the voice cannot be
    // loaded, with the reason.
    void open(const PortSetting& setting) override;
    // The sound device and the voice are set up on a thread of their own. Utterances sent
    // meanwhile wait here, within the voice's own bounds, and are handed to the voice in their
    // order once it speaks; if it cannot, they are dropped and counted in the outcome.
    void openInBackground(const PortSetting& setting) override;
    std::optional<OpeningOutcome> openingOutcome() override;
    // Queues each utterance ended by a carriage return and returns at once, never waiting
    // for speech. Throws DeviceTimeout when the sound device went away and cannot be opened
    // again, or when the queue is full, as a synthesizer with a full buffer would (the link
    // is then closed; what is queued is still spoken).
    void send(std::string_view bytes) override;
    // What is queued is still spoken.
    void close() override;
    bool isOpen() const override;
    std::string voiceName() const override {
        return isOpen() ? voiceNameText(voice_.settings()) : "";
    }
    // The voices of the engines inside the program; the speech service's are its own link's.
    // Both wait for an opening under way: the voice is the opening's until it is done.
    std::vector<std::string> voiceNames() override;
    std::string chooseVoice(const VoiceSettings& settings) override;
    // Drops the utterances waiting for the opening too.
    void stopSpeaking() override;

  private:
    // Sets the sound device and the voice up; throws DeviceUnavailable.
    void openNow(const PortSetting& setting);
    void finishOpening(const PortSetting& setting, std::uint64_t generation);
    void waitForOpening();
    [[noreturn]] void fail(const std::string& why);

    audio::AudioOutput& output_;
    BuiltInVoice& voice_;
    // Guards what the opening thread and the caller share: the state, the waiting utterances.
    mutable std::mutex lock_;
    bool open_ = false;
    bool opening_ = false;        // an opening in the background is under way
    std::uint64_t openings_ = 0;  // a closing makes the opening under way one of the past
    std::optional<OpeningOutcome> outcome_ = OpeningOutcome{};
    std::deque<std::string> waiting_;  // sent while the opening was under way
    std::size_t waitingBytes_ = 0;
    bool openerRunning_ = false;  // the opening's job has not ended
    std::condition_variable openerEnded_;
    std::string unended_;
    std::vector<std::string> voices_;  // asked once, at the first look
    bool voicesListed_ = false;
};

}  // namespace voxline::voice
