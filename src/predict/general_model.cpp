/*
 * Opens the predictor on a thread of its own and hands it over through a future, which ready()
 * collects without blocking. suggest() asks ready() first, so it returns an empty list until the
 * engine has arrived. failed_ is final: neither a failed opening nor a predictor that threw is
 * tried again.
 */
#include "predict/general_model.hpp"

#include <chrono>

#include "platform/media/media_table.hpp"
#include "predict/word_model.hpp"

namespace voxline {

struct GeneralModel::Engine {
    std::unique_ptr<media::NgramPredictor> predictor;
};

namespace {

// The library opens in the media module, which is loaded only now, off the start-up.
std::unique_ptr<GeneralModel::Engine> open(const std::filesystem::path& database) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(database, ec)) return nullptr;
    std::string why;
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return nullptr;
    auto e = std::make_unique<GeneralModel::Engine>();
    e->predictor = media->ngramPredictor(database);
    if (!e->predictor) return nullptr;
    return e;
}

}  // namespace

GeneralModel::GeneralModel(std::filesystem::path database) {
    // The path is captured by value, because the thread can outlive the constructor's parameter.
    // Each failure becomes null, so get() in ready() has no exception to rethrow.
    opening_ = std::async(std::launch::async, [database]() -> std::unique_ptr<Engine> {
        try {
            return open(database);
        } catch (...) {
            return nullptr;
        }
    });
}

GeneralModel::~GeneralModel() {
    if (opening_.valid()) opening_.wait();
}

bool GeneralModel::ready() {
    if (engine_) return true;
    if (failed_ || !opening_.valid()) return false;
    if (opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    // get() leaves the future invalid, so the result is taken once; later calls are decided by
    // engine_ and failed_.
    engine_ = opening_.get();
    failed_ = engine_ == nullptr;
    return !failed_;
}

bool GeneralModel::waitUntilOpen() {
    if (opening_.valid()) opening_.wait();
    return ready();
}

std::vector<std::string> GeneralModel::suggest(const std::string& past, std::size_t count) {
    std::vector<std::string> out;
    if (!ready()) return out;
    try {
        for (const std::string& w : engine_->predictor->predict(past)) {
            if (out.size() >= count) break;
            const std::vector<std::string> ws = modelWords(w);
            // A prediction that modelWords splits or alters is skipped and does not use up count.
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
