// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own words: how often each word was said, which word followed which, and which
// followed two words. Words the user took out are remembered so that no model suggests them
// again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace voxline {

// Bounds that keep the model file small: a few years of conversation fit, and a file that
// reaches them drops its rarest entries first.
constexpr std::size_t maxModelWords = 20000;
constexpr std::size_t maxModelPairs = 60000;
constexpr std::size_t maxModelTriples = 100000;
constexpr std::size_t maxForgottenWords = 5000;
constexpr std::size_t maxWordLength = 40;

// The words of a written line as the model keeps them: small letters and apostrophes only; a
// token with any other character (digits, symbols) is no word to suggest.
std::vector<std::string> modelWords(const std::string& text);

class WordModel {
  public:
    // Counts every word of the line, every pair of neighbours and every three in a row in it. A
    // line goes on from the last words of the line learned before it, unless that one ended its
    // sentence: a conversation is one text.
    void learn(const std::string& line);
    // The last two words said, for the start of the next line ("" where there are none); empty
    // after a line that ended with a sentence mark.
    const std::vector<std::string>& lastWords() const { return lastWords_; }
    // What forget took out, to put back on undo.
    struct Taken {
        std::string word;
        bool wasForgotten = false;
        std::uint32_t count = 0;
        std::optional<std::uint32_t> lastSaid;
        std::vector<std::pair<std::pair<std::string, std::string>, std::uint32_t>> pairs;
        std::vector<std::pair<std::tuple<std::string, std::string, std::string>, std::uint32_t>>
            triples;
    };
    // Takes the word out and keeps it from ever being suggested.
    Taken forget(const std::string& word);
    // Undoes a forget: the word, its counts and the words it followed come back.
    void restore(const Taken& taken);
    bool forgotten(const std::string& word) const { return forgotten_.count(word) != 0; }

    // The words said right after previous (or at all), with how often: every word that begins
    // with prefix and is longer than it, in the order of the alphabet.
    std::vector<std::pair<std::string, std::uint32_t>> countedAfter(
        const std::string& previous, const std::string& prefix) const;
    std::vector<std::pair<std::string, std::uint32_t>> counted(const std::string& prefix) const;
    std::vector<std::pair<std::string, std::uint32_t>> countedAfter(
        const std::string& second, const std::string& previous, const std::string& prefix) const;

    std::uint32_t countOf(const std::string& word) const;
    // How many lines ago the word was last said in this run (0 for the line just learned); none
    // for a word not said since the start. Kept in memory only: the file holds the counts.
    std::optional<std::uint32_t> linesSince(const std::string& word) const;
    std::size_t wordCount() const { return words_.size(); }
    std::size_t pairCount() const { return pairs_.size(); }
    std::size_t tripleCount() const { return triples_.size(); }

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
    void addTriple(const std::string& first, const std::string& second, const std::string& third,
                   std::uint32_t n);
    void keepWithinBounds();

    std::map<std::string, std::uint32_t> words_;
    std::map<std::pair<std::string, std::string>, std::uint32_t> pairs_;
    std::map<std::tuple<std::string, std::string, std::string>, std::uint32_t> triples_;
    std::set<std::string> forgotten_;
    std::uint32_t linesLearned_ = 0;
    std::map<std::string, std::uint32_t> lastSaid_;  // the line count when the word was said
    std::vector<std::string> lastWords_;
};

// The lines of toLines() one at a time, so that a save never holds the whole file in memory.
// Asked in order from the first (again from the first on a second pass), each is one step.
class WordModelLines {
  public:
    explicit WordModelLines(const WordModel& model) : model_(model) {}
    std::size_t count() const {
        return 1 + model_.words_.size() + model_.pairs_.size() + model_.triples_.size() +
               model_.forgotten_.size();
    }
    std::string_view at(std::size_t i);

  private:
    void restart();
    const WordModel& model_;
    std::size_t next_ = 0;  // the index of the line the cursors stand at
    std::map<std::string, std::uint32_t>::const_iterator word_;
    std::map<std::pair<std::string, std::string>, std::uint32_t>::const_iterator pair_;
    std::map<std::tuple<std::string, std::string, std::string>, std::uint32_t>::const_iterator
        triple_;
    std::set<std::string>::const_iterator forgotten_;
    std::string line_;
};

}  // namespace voxline
