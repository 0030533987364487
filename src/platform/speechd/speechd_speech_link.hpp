// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech link to speech-dispatcher, the system's speech service: each utterance ended by a
// carriage return goes to the service with its number forms spelled out, as the built-in voice
// reads them, and is spoken to its end before the next one starts. The service speaks through
// the system's sound; the program's tones keep to its own sound output. All talk with the
// service happens on one thread of the link, so that typing never waits for it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/speech_link.hpp"
#include "platform/utterance_queue.hpp"
#include "platform/voice/voice_settings.hpp"

namespace voxline::speechd {

class SsipConnection;

class SpeechdSpeechLink : public SpeechLink {
  public:
    // The bounds every speech link keeps on its queue.
    static constexpr std::size_t maxUtterances = maxQueuedUtterances;
    static constexpr std::size_t maxQueuedBytes = maxQueuedUtteranceBytes;
    static constexpr std::size_t maxUnended = 64 * 1024;
    // How long an opening waits for the service to answer, and each command after it; and
    // the whole conversation of an opening, however promptly each answer comes.
    static constexpr std::chrono::seconds answerBound{3};
    static constexpr std::chrono::seconds openingBound{5};
    // An utterance the service has not finished after this long, plus a second for every ten
    // bytes of it, means the service stopped.
    static constexpr std::chrono::seconds speakingBound{20};
    static constexpr std::chrono::seconds finishBound{5};

    explicit SpeechdSpeechLink(voice::VoiceSettings settings);
    SpeechdSpeechLink(const SpeechdSpeechLink&) = delete;
    SpeechdSpeechLink& operator=(const SpeechdSpeechLink&) = delete;
    // Lets what is queued be spoken for up to finishBound, then leaves the service.
    ~SpeechdSpeechLink() override;

    // Throws DeviceUnavailable when the service cannot be reached, does not answer, has not
    // finished the opening within openingBound, or has no such module or voice, with the
    // reason; TerminationRequested when an ending signal comes meanwhile.
    void open(const PortSetting& setting) override;
    // Queues each utterance and returns at once. Throws DeviceTimeout when the service went
    // away and cannot be reached again, or the queue is full (the link is then closed).
    void send(std::string_view bytes) override;
    void close() override;
    bool isOpen() const override { return open_; }
    std::string voiceName() const override { return open_ ? voice::voiceNameText(settings_) : ""; }
    // True once the worker has taken up the last line, or has found the service gone (check
    // then throws): a line sent while the service was dying is reported, not dropped. Lines
    // queued behind one being spoken count as taken, so typing never waits for speech.
    // Stops what is being said, drops what is queued, then connects again with the new
    // settings; on a failure the settings before stay.
    std::string chooseVoice(const voice::VoiceSettings& settings) override;
    // Drops what is queued and has the service cancel the utterance being said.
    void stopSpeaking() override;
    bool settle(std::chrono::milliseconds bound) override;
    void check() override;

    // Utterances queued or being spoken.
    std::size_t pending() const;
    bool waitUntilSpoken(std::chrono::milliseconds bound) const;
    // When the service last reported an utterance begun; zero before the first.
    std::chrono::steady_clock::time_point lastBegin() const;

  private:
    void run();
    std::string setUp();  // on the worker: connect and choose the voice
    bool speakOne(const std::string& text);
    [[noreturn]] void fail(const std::string& why);
    void wake();

    voice::VoiceSettings settings_;  // changed only while the worker is not connecting
    PortSetting opened_;             // the setting of the last opening, for a new voice
    bool open_ = false;
    std::string unended_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<std::string> jobs_;
    std::size_t queuedBytes_ = 0;
    bool busy_ = false;
    bool connectWanted_ = false;  // open() asks the worker to (re)connect
    std::string setUpAnswer_;     // the worker's answer to it
    bool answered_ = false;
    std::string lost_;  // why the service is gone; empty while it is there
    bool stopping_ = false;
    std::chrono::steady_clock::time_point lastBegin_{};
    int wakeFd_ = -1;    // new work or a new opening for the worker
    int stopFd_ = -1;    // the link is ending: every wait of the worker stops
    int cancelFd_ = -1;  // stopSpeaking: the utterance being said is cancelled
    bool cancelWanted_ = false;
    std::unique_ptr<SsipConnection> connection_;  // the worker's only
    std::thread worker_;
};

}  // namespace voxline::speechd
