// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The general model of spoken English: the everyday words with how often each is said, the
// everyday phrases with the words that follow each other in them, and libpresage's n-gram
// predictor over the database that Debian ships for the words that follow
// the ones before them. It opens in a thread of its own, so that the start-up never waits for
// it; until it is open, and when neither part can be opened, it suggests nothing. Nor does its end
// wait: an opening still under way is left to finish on its own (see threads_left_behind.hpp).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "predict/everyday_phrases.hpp"
#include "predict/vocabulary.hpp"

namespace voxline {

namespace media {
class NgramPredictor;
}

// The n-gram database of libpresage-data.
inline const std::filesystem::path presageDatabase = "/usr/share/presage/database_en.db";

class GeneralModel {
  public:
    explicit GeneralModel(std::filesystem::path database = presageDatabase,
                          std::filesystem::path vocabulary = vocabularyPath(),
                          std::filesystem::path phrases = phrasesPath());
    // Opens what opener gives: the library's predictor, or nothing when it cannot be had; and
    // the everyday words and phrases of the files.
    explicit GeneralModel(std::function<std::unique_ptr<media::NgramPredictor>()> opener,
                          std::filesystem::path vocabulary = vocabularyPath(),
                          std::filesystem::path phrases = phrasesPath());
    // Returns at once, also while the opening is under way.
    ~GeneralModel();
    GeneralModel(const GeneralModel&) = delete;
    GeneralModel& operator=(const GeneralModel&) = delete;

    // Words that complete the last word of past and follow the words before it, best first, in
    // small letters: libpresage's, with contractions whole and, when the vocabulary is there,
    // only its everyday words. Never throws.
    std::vector<std::string> suggest(const std::string& past, std::size_t count);
    // The everyday words that begin with prefix, most often said first, with their counts.
    std::vector<std::pair<std::string, std::uint64_t>> frequent(const std::string& prefix,
                                                                std::size_t count);
    // The everyday phrases (empty until open, or without their file).
    const EverydayPhrases& phrases();
    // Waits for the opening to end (for benchmarks and tests); true when the model is usable.
    bool waitUntilOpen();

    struct Engine;

  private:
    struct Opening;
    bool ready();
    std::shared_ptr<Opening> opening_;  // shared with the thread that opens
    std::mutex takeOver_;  // ready() is called from the lookup thread and the main thread
    std::unique_ptr<Engine> engine_;
    bool failed_ = false;
};

}  // namespace voxline
