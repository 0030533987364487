#pragma once
// The general model of English word sequences: libpresage's n-gram predictor over the database
// that Debian ships. It opens in a thread of its own, so that the start-up never waits for it;
// until it is open, and when it cannot be opened, it suggests nothing.
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace voxline {

// The n-gram database of libpresage-data.
inline const std::filesystem::path presageDatabase = "/usr/share/presage/database_en.db";

class GeneralModel {
  public:
    explicit GeneralModel(std::filesystem::path database = presageDatabase);
    ~GeneralModel();
    GeneralModel(const GeneralModel&) = delete;
    GeneralModel& operator=(const GeneralModel&) = delete;

    // Words that complete the last word of past, best first, in small letters. Never throws.
    std::vector<std::string> suggest(const std::string& past, std::size_t count);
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
