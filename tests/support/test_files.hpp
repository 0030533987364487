#pragma once
// Real files for tests: a fresh temporary directory, and whole files read and written as bytes.
#include <filesystem>
#include <string>
#include <vector>

namespace voxline::testing {

// A new directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string bytesOf(const std::filesystem::path& p);
void put(const std::filesystem::path& p, const std::string& bytes);
// The lines, each followed by CR LF, as the program writes its files.
std::string crlfLines(const std::vector<std::string>& lines);

// The three files of a folder the program has run in before: the default lists, no memo, and
// the given port confirmation and hand.
void writeStandardFiles(const std::filesystem::path& dir, const std::string& portConfirmed = "1",
                        const std::string& hand = "L");

}  // namespace voxline::testing
