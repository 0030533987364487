#include "platform/voice/espeak_voice.hpp"

#include <espeak-ng/speak_lib.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/voice/spoken_text.hpp"

namespace voxline::voice {

namespace {

// espeak-ng hands its samples over in pieces of this many milliseconds: short, so that the
// first piece of an utterance reaches the sound output soon after the text.
constexpr int synthesisPieceMs = 10;

// espeak-ng 1.51 cannot be terminated and started again in one process (the second
// termination waits forever for its own helper thread), so it is started once and kept; one
// voice at a time may use it. Without the option the library would end the whole program when
// its data is missing.
int engineRate() {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, synthesisPieceMs, nullptr,
                                              espeakINITIALIZE_DONT_EXIT);
    return rate;
}
std::atomic<bool> engineTaken{false};

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// espeak-ng finds a voice by its language name by reading every voice file it has, some 360
// of them: most of the time it takes to start. The language's own file under lang/ is found
// by the directory entries alone and loaded directly. espeak-ng lower-cases a file name it is
// given, so only a path in lower case can be loaded so ("en", not "en-US"). The full path;
// empty when there is none.
std::string languageFileOf(const std::string& name) {
    const char* data = nullptr;
    espeak_Info(&data);
    if (data == nullptr || name.find('/') != std::string::npos) return {};
    namespace fs = std::filesystem;
    const fs::path lang = fs::path(data) / "lang";
    const std::string wanted = lowerCase(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(lang, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != wanted || !it->is_regular_file(ec)) continue;
        const std::string path = it->path().string();
        return path == lowerCase(path) ? path : std::string();
    }
    return {};
}

}  // namespace

EspeakVoice::EspeakVoice(audio::AudioOutput& output, VoiceSettings settings)
    : output_(output), settings_(std::move(settings)) {}

EspeakVoice::~EspeakVoice() {
    if (!worker_.joinable()) return;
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

std::string EspeakVoice::start() {
    if (startAnswer_) return *startAnswer_;
    std::promise<std::string> started;
    std::future<std::string> answer = started.get_future();
    worker_ = std::thread(&EspeakVoice::run, this, std::move(started));
    startAnswer_ = answer.get();
    if (!startAnswer_->empty()) {
        worker_.join();  // the worker has ended after a failed load
    }
    return *startAnswer_;
}

void EspeakVoice::run(std::promise<std::string> started) {
    // Signals are answered by the program's main thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);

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
        hold.unlock();
        if (job.reply != nullptr) {
            std::string result;
            const void* at = job.text.c_str();
            while (at != nullptr) {
                const char* clause = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
                if (clause == nullptr) break;
                if (!result.empty() && *clause != '\0') result += ' ';
                result += clause;
            }
            job.reply->set_value(std::move(result));
        } else {
            speak(job.text);
        }
        hold.lock();
        if (job.reply == nullptr) queuedBytes_ -= job.text.size();
        busy_ = false;
        changed_.notify_all();
    }
    // Transcriptions still waiting get an empty answer.
    for (Job& job : jobs_)
        if (job.reply != nullptr) job.reply->set_value({});
    jobs_.clear();
    queuedBytes_ = 0;
    hold.unlock();
    espeak_SetSynthCallback(nullptr);
    engineTaken = false;
}

std::string EspeakVoice::load() {
    const int rate = engineRate();
    if (rate < 0) return "espeak-ng could not start: its data (espeak-ng-data) is missing";
    if (rate != audio::sampleRate) {
        return "espeak-ng speaks at " + std::to_string(rate) + " Hz, the sound output at " +
               std::to_string(audio::sampleRate) + " Hz";
    }
    const std::string file = languageFileOf(settings_.voice);
    if ((file.empty() || espeak_SetVoiceByFile(file.c_str()) != EE_OK) &&
        espeak_SetVoiceByName(settings_.voice.c_str()) != EE_OK) {
        return "espeak-ng has no voice or language \"" + settings_.voice +
               "\" (see espeak-ng --voices)";
    }
    espeak_SetParameter(espeakRATE, settings_.rate, 0);
    espeak_SetParameter(espeakVOLUME, settings_.volume, 0);
    espeak_SetSynthCallback([](short* samples, int count, espeak_EVENT* events) -> int {
        return EspeakVoice::synthesised(samples, count, events);
    });
    return {};
}

void EspeakVoice::speak(const std::string& bytes) {
    if (observer_) observer_(bytes);
    const std::string text = spokenText(bytes);
    leadingSilence_ = true;
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 this);
}

int EspeakVoice::synthesised(short* samples, int count, void* events) {
    auto* event = static_cast<espeak_EVENT*>(events);
    if (event == nullptr || event->user_data == nullptr) return 0;
    auto* self = static_cast<EspeakVoice*>(event->user_data);
    if (samples == nullptr || count <= 0) return 0;
    return self->hand(samples, static_cast<std::size_t>(count)) ? 0 : 1;
}

bool EspeakVoice::hand(const std::int16_t* samples, std::size_t n) {
    // The silence espeak-ng puts before the first sound would only delay it.
    if (leadingSilence_) {
        std::size_t skip = 0;
        while (skip < n && samples[skip] == 0) ++skip;
        samples += skip;
        n -= skip;
        if (n == 0) return true;
        leadingSilence_ = false;
    }
    while (n > 0) {
        const std::size_t taken = output_.playVoice(samples, n);
        samples += taken;
        n -= taken;
        if (n == 0) break;
        // The output holds a second of speech ahead; wait for the device to play some.
        std::unique_lock<std::mutex> hold(lock_);
        if (changed_.wait_for(hold, std::chrono::milliseconds(20), [this] { return abandon_; }))
            return false;
    }
    return true;
}

bool EspeakVoice::say(std::string utterance) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!startAnswer_ || !startAnswer_->empty() || stopping_) return false;
    const bool room =
        jobs_.size() < maxUtterances && queuedBytes_ + utterance.size() <= maxQueuedBytes;
    if (!room && !jobs_.empty()) return false;
    queuedBytes_ += utterance.size();
    jobs_.push_back({std::move(utterance), nullptr});
    changed_.notify_all();
    return true;
}

std::size_t EspeakVoice::pending() const {
    std::lock_guard<std::mutex> hold(lock_);
    std::size_t n = busy_ ? 1 : 0;
    for (const Job& j : jobs_)
        if (j.reply == nullptr) ++n;
    return n;
}

bool EspeakVoice::waitUntilSpoken(std::chrono::milliseconds bound) const {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, bound, [this] { return jobs_.empty() && !busy_; });
}

std::string EspeakVoice::phonemes(const std::string& utf8Text) {
    std::promise<std::string> reply;
    std::future<std::string> answer = reply.get_future();
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!startAnswer_ || !startAnswer_->empty() || stopping_) return {};
        jobs_.push_back({utf8Text, &reply});
    }
    changed_.notify_all();
    return answer.get();
}

}  // namespace voxline::voice
