// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/vocabulary.hpp"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/line_file.hpp"
#include "predict/word_model.hpp"

namespace voxline {

namespace {
// Both load and fromLines demand this as the first line, exactly.
const std::string vocabularyHeader = "VOXLINE vocabulary 1";

// An empty whole marks a piece that stands for no word to suggest.
struct Piece {
    const char* piece;
    const char* whole;
};
// The first halves that are no word alone, and the second halves.
constexpr Piece pieces[] = {
    {"don", "don't"},
    {"didn", "didn't"},
    {"doesn", "doesn't"},
    {"isn", "isn't"},
    {"wasn", "wasn't"},
    {"aren", "aren't"},
    {"weren", "weren't"},
    {"couldn", "couldn't"},
    {"wouldn", "wouldn't"},
    {"shouldn", "shouldn't"},
    {"haven", "haven't"},
    {"hasn", "hasn't"},
    {"hadn", "hadn't"},
    {"mustn", "mustn't"},
    {"needn", "needn't"},
    {"ain", "ain't"},
    {"t", ""},
    {"s", ""},
    {"ll", ""},
    {"re", ""},
    {"ve", ""},
    {"m", ""},
    {"d", ""},
};
}  // namespace

// Gives "don't" for "don", nothing for "ll" or "b", and "hello" for itself. suggestWords keeps
// only candidates that come back unchanged, so "don" is dropped there.
std::string wholeWord(const std::string& piece) {
    for (const Piece& p : pieces)
        if (piece == p.piece) return p.whole;
    // No one-letter word but "a" and "I" is a word to suggest.
    if (piece.size() == 1 && piece != "a" && piece != "i") return "";
    return piece;
}

// For a program at /opt/x/bin/prog this tries /opt/x/bin first, then gives the path under
// /opt/x/share/voxline without checking that it exists. The result is empty when the program's own
// path cannot be resolved.
std::filesystem::path vocabularyPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path beside = self.parent_path() / vocabularyFileName;
    if (std::filesystem::exists(beside, ec)) return beside;
    return self.parent_path().parent_path() / "share" / "voxline" / vocabularyFileName;
}

namespace {
// One line of the file after its header: "word<TAB>count", or a line of the notice. False for a
// line that is neither.
bool takeWordLine(std::vector<std::pair<std::string, std::uint64_t>>& byWord,
                  const std::string& line) {
    if (line.empty() || line[0] == '#') return true;  // the notice of the data's source
    // Lines past the limit are accepted unread, so a longer file is cut short and not refused.
    if (byWord.size() >= maxVocabularyWords) return true;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return false;
    const std::string word = line.substr(0, tab);
    std::uint64_t n = 0;
    const char* end = line.data() + line.size();
    // from_chars takes neither a sign nor leading blanks here and reports overflow. With the check
    // of p against end, "the<TAB>500" gives 500 while "the<TAB>12x" is refused.
    const auto [p, err] = std::from_chars(line.data() + tab + 1, end, n);
    const std::vector<std::string> asWords = modelWords(word);
    // The word must come back from modelWords as one unchanged word, the form in which wordPlace
    // gives its prefixes; otherwise lookups could miss it. A count of 0 is refused because countOf
    // uses it for an unknown word.
    if (err != std::errc() || p != end || n == 0 || asWords.size() != 1 || asWords[0] != word)
        return false;
    byWord.emplace_back(word, n);
    return true;
}
}  // namespace

bool Vocabulary::load(const std::filesystem::path& path) {
    // A line at a time, so that the file's size bounds nothing but the time it takes.
    *this = Vocabulary();
    // Filled apart from *this, so that a refused line leaves the vocabulary empty and not half
    // filled.
    Vocabulary v;
    if (!readHeadedLines(path, vocabularyHeader,
                         [&](const std::string& line) { return takeWordLine(v.byWord_, line); }))
        return false;
    v.index();
    *this = std::move(v);
    return true;
}

// Keeps the same rules as load for lines already in memory: the header first, and one bad line
// refuses them all.
bool Vocabulary::fromLines(const std::vector<std::string>& lines) {
    *this = Vocabulary();
    if (lines.empty() || lines[0] != vocabularyHeader) return false;
    Vocabulary v;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!takeWordLine(v.byWord_, lines[i])) return false;
    v.index();
    *this = std::move(v);
    return true;
}

// Must run once the words are in and before any lookup: countOf and completions search byWord_ by
// halves, and completions reads byCount_ for an empty prefix.
void Vocabulary::index() {
    // Pairs sort by word, then by count, so a word given twice stands together with its smaller
    // count first. unique keeps the first: of "the" with 5 and with 9, the 5 stays.
    std::sort(byWord_.begin(), byWord_.end());
    byWord_.erase(std::unique(byWord_.begin(), byWord_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  byWord_.end());
    // byCount_ holds positions in byWord_, so it is built after the sorting and erasing, and any
    // later change to byWord_ would make it wrong.
    byCount_.resize(byWord_.size());
    for (std::size_t i = 0; i < byCount_.size(); ++i) byCount_[i] = i;
    // Stable, so that words with equal counts keep their alphabetical order.
    std::stable_sort(byCount_.begin(), byCount_.end(), [this](std::size_t a, std::size_t b) {
        return byWord_[a].second > byWord_[b].second;
    });
}

std::uint64_t Vocabulary::countOf(const std::string& word) const {
    const auto it =
        std::lower_bound(byWord_.begin(), byWord_.end(), word,
                         [](const auto& e, const std::string& w) { return e.first < w; });
    return it != byWord_.end() && it->first == word ? it->second : 0;
}

// An empty prefix is answered from the ready order in byCount_, without sorting the whole
// vocabulary at each call. Both ways give the highest counts first and ties by the alphabet.
std::vector<std::pair<std::string, std::uint64_t>> Vocabulary::completions(
    const std::string& prefix, std::size_t count) const {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    if (prefix.empty()) {
        for (std::size_t i = 0; i < byCount_.size() && out.size() < count; ++i)
            out.push_back(byWord_[byCount_[i]]);
        return out;
    }
    // Words that share a prefix stand side by side in byWord_, so the loop starts at the first of
    // them and ends at the first word without it.
    auto it = std::lower_bound(byWord_.begin(), byWord_.end(), prefix,
                               [](const auto& e, const std::string& w) { return e.first < w; });
    // Pointers spare copying each match; only the words returned are copied.
    std::vector<const std::pair<std::string, std::uint64_t>*> found;
    // The prefix itself is left out, as it completes nothing: "the" can give "them" but not "the".
    for (; it != byWord_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        if (it->first.size() > prefix.size()) found.push_back(&*it);
    // Keeps the middle of the partial sort within found when fewer than count words match; only
    // these n places are put in order.
    const std::size_t n = std::min(count, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<long>(n), found.end(),
                      [](const auto* a, const auto* b) {
                          return a->second != b->second ? a->second > b->second
                                                        : a->first < b->first;
                      });
    for (std::size_t i = 0; i < n; ++i) out.push_back(*found[i]);
    return out;
}

}  // namespace voxline
