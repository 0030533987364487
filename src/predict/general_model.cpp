#include "predict/general_model.hpp"

#include <condition_variable>
#include <mutex>

#include "platform/media/media_table.hpp"
#include "platform/signal_free_thread.hpp"
#include "platform/threads_left_behind.hpp"
#include "predict/word_model.hpp"

namespace voxline {

struct GeneralModel::Engine {
    std::unique_ptr<media::NgramPredictor> predictor;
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

GeneralModel::GeneralModel(std::filesystem::path database)
    : GeneralModel([database] { return open(database); }) {}

GeneralModel::GeneralModel(std::function<std::unique_ptr<media::NgramPredictor>()> opener)
    : opening_(std::make_shared<Opening>()) {
    // The thread holds the opening as long as it runs, so that the model may end before it.
    startSignalFreeThread([state = opening_, opener = std::move(opener)] {
        std::unique_ptr<Engine> engine;
        try {
            if (auto predictor = opener()) {
                engine = std::make_unique<Engine>();
                engine->predictor = std::move(predictor);
            }
        } catch (...) {
        }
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
    if (!ready()) return out;
    try {
        for (const std::string& w : engine_->predictor->predict(past)) {
            if (out.size() >= count) break;
            const std::vector<std::string> ws = modelWords(w);
            if (ws.size() == 1 && ws[0] == w) out.push_back(w);
        }
    } catch (...) {
        // A library that fails once is not asked again: the user's own words still come.
        engine_.reset();
        failed_ = true;
        out.clear();
    }
    return out;
}

}  // namespace voxline
