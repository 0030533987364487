#pragma once
// The user's own words: how often each word was said, and which word followed which. Words the
// user took out are remembered so that no model suggests them again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voxline {

// Bounds that keep the model file small: a few years of conversation fit, and a file that
// reaches them drops its rarest entries first.
constexpr std::size_t maxModelWords = 20000;
constexpr std::size_t maxModelPairs = 60000;
constexpr std::size_t maxForgottenWords = 5000;
constexpr std::size_t maxWordLength = 40;

// The words of a written line as the model keeps them: small letters and apostrophes only; a
// token with any other character (digits, symbols) is no word to suggest.
std::vector<std::string> modelWords(const std::string& text);

class WordModel {
  public:
    // Counts every word of the line and every pair of neighbours in it.
    void learn(const std::string& line);
    // Takes the word out and keeps it from ever being suggested.
    void forget(const std::string& word);
    bool forgotten(const std::string& word) const { return forgotten_.count(word) != 0; }

    // The words that begin with prefix and were said right after previous, most often first.
    std::vector<std::string> suggestAfter(const std::string& previous, const std::string& prefix,
                                          std::size_t count) const;
    // The words that begin with prefix, most often said first.
    std::vector<std::string> suggest(const std::string& prefix, std::size_t count) const;

    std::uint32_t countOf(const std::string& word) const;
    std::size_t wordCount() const { return words_.size(); }
    std::size_t pairCount() const { return pairs_.size(); }

    // The model as the lines of its file, and back. fromLines returns false on the first line
    // it cannot read; the model is then left empty.
    std::vector<std::string> toLines() const;
    bool fromLines(const std::vector<std::string>& lines);
    // The same a line at a time: the first line must be the header, and each line after it is
    // taken into the model; false for a line that cannot be read. A model read so is whole
    // once withinFileBounds() still holds after its last line.
    static bool isHeader(const std::string& line);
    bool takeLine(const std::string& line);
    bool withinFileBounds() const;

  private:
    friend class WordModelLines;
    void add(const std::string& word, std::uint32_t n);
    void addPair(const std::string& first, const std::string& second, std::uint32_t n);
    void keepWithinBounds();

    std::map<std::string, std::uint32_t> words_;
    std::map<std::pair<std::string, std::string>, std::uint32_t> pairs_;
    std::set<std::string> forgotten_;
};

// The lines of toLines() one at a time, so that a save never holds the whole file in memory.
// Asked in order from the first (again from the first on a second pass), each is one step.
class WordModelLines {
  public:
    explicit WordModelLines(const WordModel& model) : model_(model) {}
    std::size_t count() const {
        return 1 + model_.words_.size() + model_.pairs_.size() + model_.forgotten_.size();
    }
    std::string_view at(std::size_t i);

  private:
    void restart();
    const WordModel& model_;
    std::size_t next_ = 0;  // the index of the line the cursors stand at
    std::map<std::string, std::uint32_t>::const_iterator word_;
    std::map<std::pair<std::string, std::string>, std::uint32_t>::const_iterator pair_;
    std::set<std::string>::const_iterator forgotten_;
    std::string line_;
};

}  // namespace voxline
