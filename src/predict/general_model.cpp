// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/general_model.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "platform/media/media_table.hpp"
#include "platform/signal_free_thread.hpp"
#include "platform/threads_left_behind.hpp"
#include "predict/word_model.hpp"

namespace voxline {

struct GeneralModel::Engine {
    std::unique_ptr<media::NgramPredictor> predictor;  // null without libpresage or its data
    Vocabulary vocabulary;                             // empty without the file
    EverydayPhrases phrases;                           // empty without the file
};

struct GeneralModel::Opening {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::unique_ptr<Engine> engine;
};

namespace {

// The library opens in the media module, which is loaded only now, off the start-up.
std::unique_ptr<media::NgramPredictor> open(const std::filesystem::path& database) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(database, ec)) return nullptr;
    std::string why;
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return nullptr;
    return media->ngramPredictor(database);
}

}  // namespace

GeneralModel::GeneralModel(std::filesystem::path database, std::filesystem::path vocabulary,
                           std::filesystem::path phrases)
    : GeneralModel([database] { return open(database); }, std::move(vocabulary),
                   std::move(phrases)) {}

GeneralModel::GeneralModel(std::function<std::unique_ptr<media::NgramPredictor>()> opener,
                           std::filesystem::path vocabulary, std::filesystem::path phrases)
    : opening_(std::make_shared<Opening>()) {
    // The thread holds the opening as long as it runs, so that the model may end before it.
    startSignalFreeThread([state = opening_, opener = std::move(opener),
                           vocabulary = std::move(vocabulary), phrases = std::move(phrases)] {
        auto engine = std::make_unique<Engine>();
        // The library first, as soon as it can be: a run that ends while it opens leaves it
        // behind. The everyday words are the program's own, read after it.
        try {
            engine->predictor = opener();
        } catch (...) {
        }
        try {
            engine->vocabulary.load(vocabulary);
        } catch (...) {
        }
        try {
            engine->phrases.load(phrases);
        } catch (...) {
        }
        if (!engine->predictor && engine->vocabulary.empty() && engine->phrases.empty())
            engine.reset();
        std::lock_guard<std::mutex> hold(state->lock);
        state->engine = std::move(engine);
        state->done = true;
        state->ended.notify_all();
    }).detach();
}

GeneralModel::~GeneralModel() {
    if (!opening_) return;
    std::lock_guard<std::mutex> hold(opening_->lock);
    if (!opening_->done) noteThreadLeftBehind();
}

bool GeneralModel::ready() {
    // The lookup thread asks for the library's words while the main thread asks for the
    // everyday words: whichever comes first takes the opened engine over.
    std::lock_guard<std::mutex> taking(takeOver_);
    if (engine_) return true;
    if (failed_ || !opening_) return false;
    std::lock_guard<std::mutex> hold(opening_->lock);
    if (!opening_->done) return false;
    engine_ = std::move(opening_->engine);
    opening_.reset();
    failed_ = engine_ == nullptr;
    return !failed_;
}

bool GeneralModel::waitUntilOpen() {
    if (opening_) {
        std::unique_lock<std::mutex> hold(opening_->lock);
        opening_->ended.wait(hold, [this] { return opening_->done; });
    }
    return ready();
}

std::vector<std::string> GeneralModel::suggest(const std::string& past, std::size_t count) {
    std::vector<std::string> out;
    if (!ready() || !engine_->predictor) return out;
    const Vocabulary& v = engine_->vocabulary;
    try {
        for (const std::string& piece : engine_->predictor->predict(past)) {
            if (out.size() >= count) break;
            const std::vector<std::string> ws = modelWords(piece);
            if (ws.size() != 1 || ws[0] != piece) continue;
            const std::string w = wholeWord(piece);
            if (w.empty() || (!v.empty() && !v.contains(w))) continue;
            if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
        }
    } catch (...) {
        // A library that fails once is not asked again: the user's own words and the
        // vocabulary still come.
        engine_->predictor.reset();
        out.clear();
    }
    return out;
}

const EverydayPhrases& GeneralModel::phrases() {
    static const EverydayPhrases none;
    return ready() ? engine_->phrases : none;
}

std::vector<std::pair<std::string, std::uint64_t>> GeneralModel::frequent(const std::string& prefix,
                                                                          std::size_t count) {
    if (!ready()) return {};
    return engine_->vocabulary.completions(prefix, count);
}

}  // namespace voxline
