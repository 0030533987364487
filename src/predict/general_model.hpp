#pragma once
// The general model of spoken English: the everyday words with how often each is said, and
// libpresage's n-gram predictor over the database that Debian ships for the words that follow
// the ones before them. It opens in a thread of its own, so that the start-up never waits for
// it; until it is open, and when neither part can be opened, it suggests nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "predict/vocabulary.hpp"

namespace voxline {

// The n-gram database of libpresage-data.
inline const std::filesystem::path presageDatabase = "/usr/share/presage/database_en.db";

class GeneralModel {
  public:
    explicit GeneralModel(std::filesystem::path database = presageDatabase,
                          std::filesystem::path vocabulary = vocabularyPath());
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
    // Waits for the opening to end (for benchmarks and tests); true when the model is usable.
    bool waitUntilOpen();

    struct Engine;

  private:
    bool ready();
    std::future<std::unique_ptr<Engine>> opening_;
    std::unique_ptr<Engine> engine_;
    bool failed_ = false;
};

}  // namespace voxline
