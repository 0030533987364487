// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/built_in_voice.hpp"

#include <atomic>

#include "platform/signal_free_thread.hpp"
#include "platform/voice/leading_silence.hpp"
#include "platform/voice/spoken_text.hpp"

namespace voxline::voice {

namespace {

// One built-in voice at a time may drive the engines, which keep global state.
std::atomic<bool> engineTaken{false};

}  // namespace

BuiltInVoice::BuiltInVoice(audio::AudioOutput& output, VoiceSettings settings)
    : output_(output), settings_(std::move(settings)) {}

BuiltInVoice::~BuiltInVoice() {
    // There is no thread to end if start() was never called or has already joined a worker that
    // failed.
    if (!worker_.joinable()) return;
    // One deadline covers both waits, so draining the sound output gets only the time that
    // synthesis left over.
    const auto deadline = std::chrono::steady_clock::now() + finishBound;
    waitUntilSpoken(finishBound);
    // The last second of speech is still in the sound output.
    while (output_.isOpen() && !output_.lost() && output_.voiceQueued() > 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
        abandon_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

std::string BuiltInVoice::start() {
    if (startAnswer_) return *startAnswer_;
    std::promise<std::string> started;
    std::future<std::string> answer = started.get_future();
    worker_ = startSignalFreeThread(&BuiltInVoice::run, this, std::move(started));
    // Blocks until the worker has taken the engine and loaded the voice, or has failed to.
    startAnswer_ = answer.get();
    if (!startAnswer_->empty()) {
        worker_.join();  // the worker has ended after a failed load
    }
    return *startAnswer_;
}

void BuiltInVoice::run(std::promise<std::string> started) {
    if (engineTaken.exchange(true)) {
        started.set_value("the built-in voice is already speaking for another link");
        return;
    }
    const std::string failure = load();
    started.set_value(failure);
    if (!failure.empty()) {
        engineTaken = false;
        return;
    }

    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty() || abandon_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        speakingSince_ = stops_;
        hold.unlock();
        if (job.task) {
            job.task();
            job.reply->set_value({});
        } else if (job.reload) {
            job.reply->set_value(reload(*job.reload));
        } else if (job.reply != nullptr) {
            std::string result = engine_->phonemes(job.text);
            job.reply->set_value(std::move(result));
        } else {
            speak(job.text);
        }
        hold.lock();
        if (job.reply == nullptr && stops_ == speakingSince_) queuedBytes_ -= job.text.size();
        busy_ = false;
        changed_.notify_all();
    }
    // Transcriptions and tasks still waiting get an empty answer.
    for (Job& job : jobs_)
        if (job.reply != nullptr) job.reply->set_value({});
    jobs_.clear();
    queuedBytes_ = 0;
    hold.unlock();
    engine_->unload();
    engineTaken = false;
}

std::string BuiltInVoice::load() {
    // Made on the worker: loading the engines is no work for the caller's thread.
    std::string why;
    if (engine_ == nullptr) {
        engine_ = makeSynthesisEngine(settings_.engine, why);
        engineKind_ = settings_.engine;
    }
    if (!why.empty()) return why;
    if (engine_ == nullptr) return voiceNameText(settings_) + " is not a voice inside the program";
    return engine_->load(settings_);
}

std::string BuiltInVoice::reload(const VoiceSettings& wanted) {
    const VoiceSettings before = settings_;
    settings_ = wanted;
    if (engine_ != nullptr && engineKind_ != wanted.engine) {
        engine_->unload();
        engine_.reset();
    }
    const std::string why = load();
    if (why.empty()) return why;
    // The voice before speaks on.
    settings_ = before;
    if (engine_ != nullptr && engineKind_ != before.engine) {
        engine_->unload();
        engine_.reset();
    }
    load();
    return why;
}

std::string BuiltInVoice::configure(const VoiceSettings& settings) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!startAnswer_ || !startAnswer_->empty()) {
        // Not started, or the last start failed: the next start loads these.
        settings_ = settings;
        startAnswer_.reset();
        return {};
    }
    if (stopping_) return "the built-in voice is ending";
    // The same settings again (a start-up that reads the files once more) leave the voice be.
    if (settings == settings_) return {};
    hold.unlock();
    stop();
    std::promise<std::string> reply;
    std::future<std::string> answer = reply.get_future();
    hold.lock();
    jobs_.push_front({{}, &reply, settings, {}});
    hold.unlock();
    changed_.notify_all();
    // First in the queue, after the stop: the wait is the load of a voice, some milliseconds.
    return answer.get();
}

bool BuiltInVoice::onWorker(const std::function<void()>& task) {
    std::promise<std::string> reply;
    std::future<std::string> answer = reply.get_future();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!startAnswer_ || !startAnswer_->empty() || stopping_) return false;
        jobs_.push_back({{}, &reply, std::nullopt, task});
    }
    changed_.notify_all();
    answer.wait();
    return true;
}

void BuiltInVoice::stop() {
    std::lock_guard<std::mutex> hold(lock_);
    ++stops_;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        if (it->reply == nullptr) {
            queuedBytes_ -= it->text.size();
            it = jobs_.erase(it);
        } else {
            ++it;
        }
    }
    if (busy_) queuedBytes_ = 0;
    // Under the voice's lock, so that no piece handed on after this check slips through.
    output_.dropVoice();
    changed_.notify_all();
}

void BuiltInVoice::speak(const std::string& bytes) {
    if (observer_) observer_(bytes);
    leadingSilence_ = true;
    const SynthesisEngine::Sink sink = [this](const std::int16_t* samples, std::size_t n) {
        return hand(samples, n);
    };
    engine_->speak(spokenText(bytes), sink);
}

bool BuiltInVoice::hand(const std::int16_t* samples, std::size_t n) {
    // The silence an engine puts before the first sound would only delay it.
    if (leadingSilence_) {
        const std::size_t skip = leadingSilence(samples, n);
        samples += skip;
        n -= skip;
        if (n == 0) return true;
        leadingSilence_ = false;
    }
    while (n > 0) {
        std::size_t taken = 0;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stops_ != speakingSince_) return false;  // stopped: the utterance ends here
            taken = output_.playVoice(samples, n);
        }
        samples += taken;
        n -= taken;
        if (n == 0) break;
        // The output holds a second of speech ahead; wait for the device to play some.
        std::unique_lock<std::mutex> hold(lock_);
        if (changed_.wait_for(hold, std::chrono::milliseconds(20),
                              [this] { return abandon_ || stops_ != speakingSince_; }))
            return false;
    }
    return true;
}

bool BuiltInVoice::say(std::string utterance) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!startAnswer_ || !startAnswer_->empty() || stopping_) return false;
    if (!queueTakes(jobs_.size(), queuedBytes_, utterance.size(), jobs_.empty())) return false;
    queuedBytes_ += utterance.size();
    jobs_.push_back({std::move(utterance), nullptr, std::nullopt, {}});
    changed_.notify_all();
    return true;
}

std::size_t BuiltInVoice::pending() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t n = busy_ ? 1 : 0;
    for (const Job& j : jobs_)
        if (j.reply == nullptr) ++n;
    return n;
}

bool BuiltInVoice::waitUntilSpoken(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate is checked again at the time limit, so work finished just then still gives
    // true.
    return changed_.wait_for(hold, bound, [this] { return jobs_.empty() && !busy_; });
}

std::string BuiltInVoice::phonemes(const std::string& utf8Text) {
    std::promise<std::string> reply;
    std::future<std::string> answer = reply.get_future();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!startAnswer_ || !startAnswer_->empty() || stopping_) return {};
        jobs_.push_back({utf8Text, &reply, std::nullopt, {}});
    }
    changed_.notify_all();
    return answer.get();
}

}  // namespace voxline::voice
