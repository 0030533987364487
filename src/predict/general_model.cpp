#include "predict/general_model.hpp"

#include <algorithm>
#include <chrono>

#include "platform/media/media_table.hpp"
#include "predict/word_model.hpp"

namespace voxline {

struct GeneralModel::Engine {
    std::unique_ptr<media::NgramPredictor> predictor;  // null without libpresage or its data
    Vocabulary vocabulary;                             // empty without the file
};

namespace {

// The library opens in the media module, which is loaded only now, off the start-up.
std::unique_ptr<media::NgramPredictor> openPredictor(const std::filesystem::path& database) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(database, ec)) return nullptr;
    std::string why;
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return nullptr;
    return media->ngramPredictor(database);
}

std::unique_ptr<GeneralModel::Engine> open(const std::filesystem::path& database,
                                           const std::filesystem::path& vocabulary) {
    auto e = std::make_unique<GeneralModel::Engine>();
    e->vocabulary.load(vocabulary);
    e->predictor = openPredictor(database);
    if (!e->predictor && e->vocabulary.empty()) return nullptr;
    return e;
}

}  // namespace

GeneralModel::GeneralModel(std::filesystem::path database, std::filesystem::path vocabulary) {
    opening_ = std::async(std::launch::async, [database, vocabulary]() -> std::unique_ptr<Engine> {
        try {
            return open(database, vocabulary);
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

std::vector<std::pair<std::string, std::uint64_t>> GeneralModel::frequent(const std::string& prefix,
                                                                          std::size_t count) {
    if (!ready()) return {};
    return engine_->vocabulary.completions(prefix, count);
}

}  // namespace voxline
