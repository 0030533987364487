// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech link of the session: at each opening it picks the built-in voice or the serial
// driver by the device the setting's port stands for.
#include "platform/speech_link.hpp"

namespace voxline {

class PortSpeechLink : public SpeechLink {
  public:
    PortSpeechLink(SpeechLink& serial, SpeechLink& voice) : serial_(serial), voice_(voice) {}
    void open(const PortSetting& setting) override;
    void openInBackground(const PortSetting& setting) override;
    std::optional<OpeningOutcome> openingOutcome() override {
        return active_ != nullptr ? active_->openingOutcome() : OpeningOutcome{};
    }
    void send(std::string_view bytes) override;
    void close() override;
    bool isOpen() const override { return active_ != nullptr && active_->isOpen(); }
    bool settle(std::chrono::milliseconds bound) override {
        return active_ == nullptr || active_->settle(bound);
    }
    void check() override {
        if (active_ != nullptr) active_->check();
    }
    std::string voiceName() const override { return isOpen() ? active_->voiceName() : ""; }
    std::vector<std::string> voiceNames() override {
        return voiceOpen() ? voice_.voiceNames() : std::vector<std::string>();
    }
    // The choice belongs to the voice, whichever link is open now.
    std::string chooseVoice(const voice::VoiceSettings& settings) override {
        return voice_.chooseVoice(settings);
    }
    void stopSpeaking() override {
        if (active_ != nullptr) active_->stopSpeaking();
    }
    // True while the built-in voice is the open link.
    bool voiceOpen() const { return active_ == &voice_ && voice_.isOpen(); }

  private:
    SpeechLink& linkFor(const PortSetting& setting);
    SpeechLink& serial_;
    SpeechLink& voice_;
    SpeechLink* active_ = nullptr;
};

}  // namespace voxline
