// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built-in synthesizer: a speech engine inside the program (espeak-ng or flite) on one
// worker thread of its own (the engines keep global state), handing its samples to our sound
// output. Utterances are spoken in the order they came, each to its end; the caller never waits
// for synthesis.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/audio/audio_output.hpp"
#include "platform/utterance_queue.hpp"
#include "platform/voice/synthesis_engine.hpp"
#include "platform/voice/voice_settings.hpp"

namespace voxline::voice {

class BuiltInVoice {
  public:
    // The queue holds at most this many utterances, and this many bytes of them in all.
    static constexpr std::size_t maxUtterances = maxQueuedUtterances;
    static constexpr std::size_t maxQueuedBytes = maxQueuedUtteranceBytes;

    // The engine is the one settings.engine names.
    BuiltInVoice(audio::AudioOutput& output, VoiceSettings settings);
    BuiltInVoice(const BuiltInVoice&) = delete;
    BuiltInVoice& operator=(const BuiltInVoice&) = delete;
    // Lets what is queued be spoken for up to finishBound, then stops the worker.
    ~BuiltInVoice();
    static constexpr std::chrono::seconds finishBound{5};

    // Starts the worker and loads the voice, once; later calls return the first answer. The
    // empty text on success, otherwise why the voice cannot speak.
    std::string start();
    // Queues one utterance (code page 437 bytes, no carriage return) and returns at once;
    // false when the queue is full. One utterance larger than the bytes bound is taken when
    // nothing else is queued.
    bool say(std::string utterance);
    // Utterances queued or being spoken.
    std::size_t pending() const;
    const VoiceSettings& settings() const { return settings_; }
    // Waits until every queued utterance is synthesised and its samples handed on to the sound
    // output, or the time is up; true when everything was.
    bool waitUntilSpoken(std::chrono::milliseconds bound) const;

    // The engine's own phonemes for a text, as the voice reads it (ASCII phoneme names
    // separated by blanks). Runs on the worker; empty when the voice did not start.
    std::string phonemes(const std::string& utf8Text);

    // Speaks from now on in this voice, rate and volume. Before the start they are simply
    // taken; afterwards what is being said is stopped first, the worker loads them, and on a
    // failure the voice before stays. The empty text, or why they cannot be loaded.
    std::string configure(const VoiceSettings& settings);
    // Runs task on the worker, where the engines may be asked, and waits for it; false when
    // the voice has not started.
    bool onWorker(const std::function<void()>& task);
    // Cuts the utterance being said short, drops the queued ones and the samples not yet
    // played; the next utterance is spoken as usual.
    void stop();

    // Called on the worker when an utterance begins, with its bytes as they were received.
    void onUtterance(std::function<void(std::string_view)> f) { observer_ = std::move(f); }

  private:
    struct Job {
        std::string text;                            // an utterance, or a text to transcribe
        std::promise<std::string>* reply = nullptr;  // set for a transcription or a reload
        std::optional<VoiceSettings> reload;         // the settings to load instead
        std::function<void()> task;                  // work that must run where the engine runs
    };

    void run(std::promise<std::string> started);
    std::string load();
    std::string reload(const VoiceSettings& wanted);
    void speak(const std::string& bytes);
    bool hand(const std::int16_t* samples, std::size_t n);

    audio::AudioOutput& output_;
    VoiceSettings settings_;
    std::unique_ptr<SynthesisEngine> engine_;
    VoiceEngine engineKind_ = VoiceEngine::Espeak;  // the kind engine_ is
    std::function<void(std::string_view)> observer_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::deque<Job> jobs_;
    std::size_t queuedBytes_ = 0;
    bool busy_ = false;        // the worker is on a job
    bool stopping_ = false;    // no new jobs; finish or abandon
    bool abandon_ = false;     // cut the utterance short: the program is ending past its bound
    std::uint64_t stops_ = 0;  // stop() calls so far
    std::uint64_t speakingSince_ = 0;  // stops_ when the utterance being said began

    std::optional<std::string> startAnswer_;
    std::thread worker_;
    bool leadingSilence_ = true;  // worker only: nothing audible yet in this utterance
};

}  // namespace voxline::voice
