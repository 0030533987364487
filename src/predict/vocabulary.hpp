// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The everyday words of spoken English with how often each is said: the general model's
// vocabulary, read from the file the package ships. Contractions stand whole in it ("don't"),
// never in pieces.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace voxline {

// The file beside the program in a build, or in the package's data folder.
inline const char* const vocabularyFileName = "everyday-words.txt";
// Where the program finds it: beside itself, else in ../share/voxline.
std::filesystem::path vocabularyPath();

// A file with more words than this is read up to here: the list is sorted most frequent first.
constexpr std::size_t maxVocabularyWords = 50000;

// The halves of contractions that the n-gram data and subtitles count as words of their own
// ("don", "t", "ll"): the whole contraction for a first half, "" for a piece that is no word.
// Unknown words come back as they are.
std::string wholeWord(const std::string& piece);

class Vocabulary {
  public:
    // Reads the file; false, with the vocabulary left empty, when it is missing or damaged.
    bool load(const std::filesystem::path& path);
    // Builds it from lines "word<TAB>count" after the file's first line; lines that begin with
    // "#" are the notice of where the words come from.
    bool fromLines(const std::vector<std::string>& lines);

    bool empty() const { return byWord_.empty(); }
    bool contains(const std::string& word) const { return countOf(word) != 0; }
    std::uint64_t countOf(const std::string& word) const;
    // Up to count words that begin with prefix and are longer than it, most often said first,
    // with their counts.
    std::vector<std::pair<std::string, std::uint64_t>> completions(const std::string& prefix,
                                                                   std::size_t count) const;

  private:
    void index();  // sorts the words read and ranks them by count
    std::vector<std::pair<std::string, std::uint64_t>> byWord_;  // sorted by word
    std::vector<std::size_t> byCount_;  // indexes into byWord_, most said first
};

}  // namespace voxline
