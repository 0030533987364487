// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/prediction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace voxline {

WordPlace wordPlace(const std::string& past) {
    WordPlace w;
    std::size_t start = past.size();
    while (start > 0 && past[start - 1] != ' ' && past[start - 1] != '\0') --start;
    const std::string typed = past.substr(start);
    const std::vector<std::string> asWords = modelWords(typed);
    if (!typed.empty() && (asWords.size() != 1 || asWords[0].size() != typed.size())) {
        w.predictable = false;
        return w;
    }
    w.prefix = typed.empty() ? "" : asWords[0];
    // A sentence mark before the word starts a new sentence: nothing said before it leads on.
    std::size_t end = start;
    while (end > 0 && (past[end - 1] == ' ' || past[end - 1] == '\0')) --end;
    if (end > 0 && (past[end - 1] == '.' || past[end - 1] == '!' || past[end - 1] == '?')) return w;
    const std::vector<std::string> before = modelWords(past.substr(0, end));
    w.lineStart = end == 0;
    if (!before.empty()) w.previous = before.back();
    if (before.size() > 1) w.second = before[before.size() - 2];
    return w;
}

namespace {

// How much each source of evidence weighs in a word's chance of being said next. Each source
// gives the words it knows a share that adds up to one over the words that fit the prefix, so
// a source that knows few words gives each of them much; the weights then mix the sources.
// What this user said after these two words and after this one, and the user's words by how
// often and how lately they were said, weigh most: the best guess of what they will say next is
// what they said before. Of the general model, the everyday phrases say what follows the words
// before within a sentence (two words, then one) and what a sentence begins with; the everyday
// frequencies complete a word once its first letter is typed (before it they would offer the
// same few words everywhere); libpresage's n-grams, from written texts, count for little.
// Tuned on the development lines of the benchmark, never on its held-out lines: these gave the
// most keys saved on a first meeting, with fewer odd words, and kept what learning saves, while
// a word the user said once still comes before the general model's.
struct SourceWeights {
    double triples = 0.60;
    double pairs = 0.60;
    double own = 0.80;
    double context = 0.05;
    double everyday = 0.30;  // once a letter of the word is typed
    double phraseTriples = 1.00;
    double phrasePairs = 0.60;
    double phraseStarts = 0.70;
};
constexpr SourceWeights weights;

// A word said lately counts as said this many times more, halving every few lines.
constexpr double recentBonus = 2.0;
constexpr double recentHalfLife = 8.0;  // lines

using Scores = std::map<std::string, double>;

template <class Counted>
void addShares(Scores& scores, const Counted& counted, double weight, auto valueOf) {
    double total = 0;
    for (const auto& e : counted) total += valueOf(e);
    if (total <= 0) return;
    for (const auto& e : counted) scores[e.first] += weight * valueOf(e) / total;
}

}  // namespace

std::string generalPast(const Prediction& p, const std::string& typed) {
    const std::vector<std::string>& last = p.model.lastWords();
    if (last.empty() || !wordPlace(typed).lineStart) return typed;
    std::string past;
    for (const std::string& w : last) past += w + " ";
    return past + typed;
}

std::vector<std::string> suggestWords(Prediction& p, const std::string& typed, std::size_t count,
                                      const std::vector<std::string>* general) {
    WordPlace place = wordPlace(typed);
    std::vector<std::string> out;
    if (!place.predictable) return out;
    // Nothing of this line or sentence stands before the word.
    const bool sentenceStart = place.previous.empty();
    const WordPlace inSentence = place;
    // A line's first word follows the last words of the line before.
    const std::vector<std::string>& last = p.model.lastWords();
    if (place.lineStart && !last.empty()) {
        place.previous = last.back();
        place.second = last.size() > 1 ? last.front() : "";
    }
    Scores scores;
    if (!place.second.empty())
        addShares(scores, p.model.countedAfter(place.second, place.previous, place.prefix),
                  weights.triples, [](const auto& e) { return static_cast<double>(e.second); });
    if (!place.previous.empty())
        addShares(scores, p.model.countedAfter(place.previous, place.prefix), weights.pairs,
                  [](const auto& e) { return static_cast<double>(e.second); });
    addShares(scores, p.model.counted(place.prefix), weights.own, [&p](const auto& e) {
        const std::optional<std::uint32_t> since = p.model.linesSince(e.first);
        const double recent =
            since ? recentBonus * std::exp2(-static_cast<double>(*since) / recentHalfLife) : 0.0;
        return static_cast<double>(e.second) + recent;
    });
    if (p.general) {
        // The library's order is its judgement; the first of its words gets the most.
        std::vector<std::pair<std::string, double>> ranked;
        const std::vector<std::string> context =
            general ? *general : p.general->suggest(generalPast(p, typed), count * 3);
        for (const std::string& w : context)
            ranked.emplace_back(w, 1.0 / static_cast<double>(ranked.size() + 1));
        addShares(scores, ranked, weights.context, [](const auto& e) { return e.second; });
        if (!place.prefix.empty())
            addShares(scores, p.general->frequent(place.prefix, count * 3), weights.everyday,
                      [](const auto& e) { return static_cast<double>(e.second); });
        // The everyday phrases, within the sentence: what follows the words before, or what a
        // sentence begins with.
        const EverydayPhrases& phrases = p.general->phrases();
        const auto asCount = [](const auto& e) { return static_cast<double>(e.second); };
        if (sentenceStart) {
            addShares(scores, phrases.starts.counted(inSentence.prefix), weights.phraseStarts,
                      asCount);
        } else {
            if (!inSentence.second.empty())
                addShares(scores,
                          phrases.said.countedAfter(inSentence.second, inSentence.previous,
                                                    inSentence.prefix),
                          weights.phraseTriples, asCount);
            addShares(scores, phrases.said.countedAfter(inSentence.previous, inSentence.prefix),
                      weights.phrasePairs, asCount);
        }
    }
    std::vector<std::pair<double, std::string>> best;
    for (const auto& [w, score] : scores) {
        if (w.size() <= place.prefix.size() || w.compare(0, place.prefix.size(), place.prefix))
            continue;
        if (p.model.forgotten(w) || wholeWord(w) != w) continue;
        best.emplace_back(score, w);
    }
    // Ties go to the word said more lately, then to the alphabet, so that the order never
    // depends on how the candidates were gathered.
    auto lately = [&p](const std::string& w) {
        return p.model.linesSince(w).value_or(std::numeric_limits<std::uint32_t>::max());
    };
    std::sort(best.begin(), best.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        if (lately(a.second) != lately(b.second)) return lately(a.second) < lately(b.second);
        return a.second < b.second;
    });
    for (std::size_t i = 0; i < best.size() && out.size() < count; ++i)
        out.push_back(best[i].second);
    return out;
}

}  // namespace voxline
