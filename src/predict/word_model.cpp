// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/word_model.hpp"

#include <algorithm>
#include <charconv>
#include <limits>

namespace voxline {

namespace {

// Learns counts of words, neighbouring pairs and runs of three from written lines, answers prefix
// lookups over them, and turns the model into tab-separated lines and back. Text goes through
// modelWords, then learn raises the counts in three sorted maps and trims them to their bounds.
// Lookups rely on the sorting: they start at a lower bound and walk until the key stops matching.
// forget and restore work as a pair around a Taken record. toLines and WordModelLines must give
// the same lines in the same order, and takeLine must accept what they write.
const std::string fileHeader = "VOXLINE words 1";
// Half the range, so that two counts within the bound can be added before std::min without
// wrapping: 2147483647 + 2147483647 = 4294967294 still fits in 32 bits.
constexpr std::uint32_t maxCount = std::numeric_limits<std::uint32_t>::max() / 2;

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || c == '\'';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Tested on spoken words and on words from the file alike. Apostrophes alone are refused, "don't"
// passes. An accepted word holds no tab, so a file line can be split back into its fields.
bool isModelWord(const std::string& w) {
    return !w.empty() && w.size() <= maxWordLength &&
           std::all_of(w.begin(), w.end(), isWordCharacter) &&
           std::any_of(w.begin(), w.end(), [](char c) { return c != '\''; });
}

// Keeps empty fields, so the number of fields shows the kind of line: "w\ttea\t3" gives three, a
// trailing tab adds an empty last one, and an empty line gives one empty field.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', at);
        out.push_back(line.substr(at, tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// The whole text must be the number: "12x", "-1", an empty field and a value too large for 32 bits
// all fail. Zero fails too, so a map entry with count 0 could be written but not read back.
bool readCount(const std::string& text, std::uint32_t& n) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, n);
    return ec == std::errc() && p == end && n > 0 && n <= maxCount;
}

// Drops the entries of the smallest counts until the map holds at most limit; ties go by
// order, so the outcome does not depend on how the map was filled.
template <class Map>
void trim(Map& m, std::size_t limit) {
    if (m.size() <= limit) return;
    std::vector<std::uint32_t> counts;
    counts.reserve(m.size());
    for (const auto& [k, n] : m) counts.push_back(n);
    // Keep nine tenths of the bound, so that a model at its bound is not trimmed on every line.
    const std::size_t keep = limit - limit / 10;
    // Puts in place the count that parts what goes from what stays. With limit 10 and 11 entries,
    // keep is 9 and two must go; for counts 1, 1, 1, 5 and up, cut is the count at index 2, which
    // is 1.
    std::nth_element(counts.begin(), counts.begin() + static_cast<long>(m.size() - keep),
                     counts.end());
    const std::uint32_t cut = counts[m.size() - keep];
    // Entries below cut are never more than the number that must go, so this pass cannot remove
    // too many. The next pass takes entries equal to cut in key order and stops at keep.
    for (auto it = m.begin(); it != m.end() && m.size() > keep;)
        it = it->second < cut ? m.erase(it) : std::next(it);
    for (auto it = m.begin(); it != m.end() && m.size() > keep;)
        it = it->second == cut ? m.erase(it) : std::next(it);
}

}  // namespace

std::vector<std::string> modelWords(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    // One bad character spoils the whole token up to the next separator, so "mp3" is dropped and
    // does not become "mp".
    bool clean = true;
    auto flush = [&] {
        if (clean && isModelWord(word)) out.push_back(word);
        word.clear();
        clean = true;
    };
    for (char c : text) {
        const char l = lower(c);
        if (isWordCharacter(l)) {
            word.push_back(l);
        } else if (c == ' ' || c == '\0' || c == '.' || c == ',' || c == '!' || c == '?' ||
                   c == ';' || c == ':' || c == '"') {
            flush();
        } else {
            clean = false;
        }
    }
    // The last word has no separator after it when the text ends in a letter.
    flush();
    return out;
}

void WordModel::add(const std::string& word, std::uint32_t n) {
    std::uint32_t& c = words_[word];
    c = std::min(maxCount, c + n);
}

void WordModel::addPair(const std::string& first, const std::string& second, std::uint32_t n) {
    std::uint32_t& c = pairs_[{first, second}];
    c = std::min(maxCount, c + n);
}

void WordModel::addTriple(const std::string& first, const std::string& second,
                          const std::string& third, std::uint32_t n) {
    std::uint32_t& c = triples_[{first, second, third}];
    c = std::min(maxCount, c + n);
}

// Each map is trimmed by its own counts, so a pair can outlast the entry of one of its words. The
// last step stops lastSaid_ from outgrowing words_.
void WordModel::keepWithinBounds() {
    trim(words_, maxModelWords);
    trim(pairs_, maxModelPairs);
    trim(triples_, maxModelTriples);
    if (lastSaid_.size() > words_.size())
        std::erase_if(lastSaid_, [this](const auto& e) { return words_.count(e.first) == 0; });
}

void WordModel::learn(const std::string& line) {
    const std::vector<std::string> said = modelWords(line);
    // A line without a model word changes nothing: the line number and the words carried over stay
    // as they were.
    if (said.empty()) return;
    if (linesLearned_ < maxCount) ++linesLearned_;
    // The words before the line lead into it; a word taken out leads nowhere.
    std::vector<std::string> ws = lastWords_;
    const std::size_t first = ws.size();
    ws.insert(ws.end(), said.begin(), said.end());
    for (std::size_t i = first; i < ws.size(); ++i) {
        if (forgotten(ws[i])) continue;
        add(ws[i], 1);
        lastSaid_[ws[i]] = linesLearned_;
        // A forgotten word breaks the chain: its neighbours on either side are not joined into a
        // pair across it.
        if (i > 0 && !forgotten(ws[i - 1])) addPair(ws[i - 1], ws[i], 1);
        if (i > 1 && !forgotten(ws[i - 1]) && !forgotten(ws[i - 2]))
            addTriple(ws[i - 2], ws[i - 1], ws[i], 1);
    }
    // Taken from the joined list, so a line of one word still leaves two words of context if one
    // was carried in.
    lastWords_.assign(ws.end() - static_cast<long>(std::min<std::size_t>(2, ws.size())), ws.end());
    // A line that ends its sentence leads into nothing.
    const std::size_t end = line.find_last_not_of(std::string(" \0", 2));
    if (end != std::string::npos && (line[end] == '.' || line[end] == '!' || line[end] == '?'))
        lastWords_.clear();
    keepWithinBounds();
}

// Everything is copied into Taken before anything is erased. Pairs and triples go when the word is
// their last one; those it leads into stay.
WordModel::Taken WordModel::forget(const std::string& word) {
    Taken t;
    t.word = word;
    t.wasForgotten = forgotten(word);
    t.count = countOf(word);
    if (const auto it = lastSaid_.find(word); it != lastSaid_.end()) t.lastSaid = it->second;
    // The keys are sorted by their first word, so finding the word in last place takes a walk over
    // the whole map.
    for (const auto& e : pairs_)
        if (e.first.second == word) t.pairs.push_back(e);
    for (const auto& e : triples_)
        if (std::get<2>(e.first) == word) t.triples.push_back(e);
    words_.erase(word);
    lastSaid_.erase(word);
    std::erase_if(pairs_, [&](const auto& e) { return e.first.second == word; });
    std::erase_if(triples_, [&](const auto& e) { return std::get<2>(e.first) == word; });
    std::erase(lastWords_, word);
    if (forgotten_.size() < maxForgottenWords) forgotten_.insert(word);
    return t;
}

// Counts are set, not added, since Taken holds the full earlier values. A word that was already
// forgotten before that call stays forgotten.
void WordModel::restore(const Taken& t) {
    if (!t.wasForgotten) forgotten_.erase(t.word);
    // A count of 0 means the word had no entry; making one would write a line that readCount
    // refuses.
    if (t.count > 0) words_[t.word] = t.count;
    if (t.lastSaid) lastSaid_[t.word] = *t.lastSaid;
    for (const auto& [k, n] : t.pairs) pairs_[k] = n;
    for (const auto& [k, n] : t.triples) triples_[k] = n;
    keepWithinBounds();
}

std::uint32_t WordModel::countOf(const std::string& word) const {
    const auto it = words_.find(word);
    return it == words_.end() ? 0 : it->second;
}

std::vector<std::pair<std::string, std::uint32_t>> WordModel::countedAfter(
    const std::string& previous, const std::string& prefix) const {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    // Keys with the same first word stand together, ordered by the second, so the matches are one
    // unbroken run. An empty prefix gives every follower; "the" gives "them" but not "the".
    for (auto it = pairs_.lower_bound({previous, prefix});
         it != pairs_.end() && it->first.first == previous &&
         it->first.second.compare(0, prefix.size(), prefix) == 0;
         ++it)
        if (it->first.second.size() > prefix.size()) out.emplace_back(it->first.second, it->second);
    return out;
}

std::vector<std::pair<std::string, std::uint32_t>> WordModel::countedAfter(
    const std::string& second, const std::string& previous, const std::string& prefix) const {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    // The key runs from the oldest word to the newest: second was said before previous.
    for (auto it = triples_.lower_bound({second, previous, prefix});
         it != triples_.end() && std::get<0>(it->first) == second &&
         std::get<1>(it->first) == previous &&
         std::get<2>(it->first).compare(0, prefix.size(), prefix) == 0;
         ++it)
        if (std::get<2>(it->first).size() > prefix.size())
            out.emplace_back(std::get<2>(it->first), it->second);
    return out;
}

std::vector<std::pair<std::string, std::uint32_t>> WordModel::counted(
    const std::string& prefix) const {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (auto it = words_.lower_bound(prefix);
         it != words_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it)
        if (it->first.size() > prefix.size()) out.emplace_back(it->first, it->second);
    return out;
}

std::optional<std::uint32_t> WordModel::linesSince(const std::string& word) const {
    const auto it = lastSaid_.find(word);
    if (it == lastSaid_.end()) return std::nullopt;
    return linesLearned_ - it->second;
}

std::vector<std::string> WordModel::toLines() const {
    std::vector<std::string> lines{fileHeader};
    for (const auto& [w, n] : words_) lines.push_back("w\t" + w + "\t" + std::to_string(n));
    for (const auto& [p, n] : pairs_)
        lines.push_back("p\t" + p.first + "\t" + p.second + "\t" + std::to_string(n));
    for (const auto& [t, n] : triples_)
        lines.push_back("t\t" + std::get<0>(t) + "\t" + std::get<1>(t) + "\t" + std::get<2>(t) +
                        "\t" + std::to_string(n));
    for (const std::string& w : forgotten_) lines.push_back("x\t" + w);
    return lines;
}

void WordModelLines::restart() {
    next_ = 0;
    word_ = model_.words_.begin();
    pair_ = model_.pairs_.begin();
    triple_ = model_.triples_.begin();
    forgotten_ = model_.forgotten_.begin();
}

std::string_view WordModelLines::at(std::size_t i) {
    if (i == 0 || i < next_) restart();
    // Walks on to line i; the lines between are passed over unmade.
    while (next_ < i) {
        if (next_ > 0) {
            if (word_ != model_.words_.end())
                ++word_;
            else if (pair_ != model_.pairs_.end())
                ++pair_;
            else if (triple_ != model_.triples_.end())
                ++triple_;
            else
                ++forgotten_;
        }
        ++next_;
    }
    if (i == 0) return line_ = fileHeader;
    if (word_ != model_.words_.end())
        line_ = "w\t" + word_->first + "\t" + std::to_string(word_->second);
    else if (pair_ != model_.pairs_.end())
        line_ = "p\t" + pair_->first.first + "\t" + pair_->first.second + "\t" +
                std::to_string(pair_->second);
    else if (triple_ != model_.triples_.end())
        line_ = "t\t" + std::get<0>(triple_->first) + "\t" + std::get<1>(triple_->first) + "\t" +
                std::get<2>(triple_->first) + "\t" + std::to_string(triple_->second);
    else
        line_ = "x\t" + *forgotten_;
    return line_;
}

bool WordModel::isHeader(const std::string& line) {
    return line == fileHeader;
}

// Repeated lines for one key add up, to at most maxCount. Nothing is trimmed here, so the caller
// checks withinFileBounds after the last line. Lines of forgotten words past their limit are
// accepted but not kept.
bool WordModel::takeLine(const std::string& line) {
    const std::vector<std::string> f = fields(line);
    std::uint32_t n = 0;
    if (f.size() == 3 && f[0] == "w" && isModelWord(f[1]) && readCount(f[2], n)) {
        add(f[1], n);
    } else if (f.size() == 4 && f[0] == "p" && isModelWord(f[1]) && isModelWord(f[2]) &&
               readCount(f[3], n)) {
        addPair(f[1], f[2], n);
    } else if (f.size() == 5 && f[0] == "t" && isModelWord(f[1]) && isModelWord(f[2]) &&
               isModelWord(f[3]) && readCount(f[4], n)) {
        addTriple(f[1], f[2], f[3], n);
    } else if (f.size() == 2 && f[0] == "x" && isModelWord(f[1])) {
        if (forgotten_.size() < maxForgottenWords) forgotten_.insert(f[1]);
    } else {
        return false;
    }
    return true;
}

bool WordModel::withinFileBounds() const {
    return words_.size() <= maxModelWords && pairs_.size() <= maxModelPairs &&
           triples_.size() <= maxModelTriples;
}

bool WordModel::fromLines(const std::vector<std::string>& lines) {
    *this = WordModel();
    if (lines.empty() || !isHeader(lines[0])) return false;
    // Filled apart from this model, so a bad line halfway leaves the model empty and not half
    // read. A file over the bounds is refused, not trimmed.
    WordModel m;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!m.takeLine(lines[i])) return false;
    if (!m.withinFileBounds()) return false;
    *this = std::move(m);
    return true;
}

}  // namespace voxline
