#include "predict/prediction.hpp"

#include <algorithm>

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
    if (!before.empty()) w.previous = before.back();
    return w;
}

std::vector<std::string> suggestWords(Prediction& p, const std::string& past, std::size_t count,
                                      const std::vector<std::string>* general) {
    const WordPlace place = wordPlace(past);
    std::vector<std::string> out;
    if (!place.predictable) return out;
    auto take = [&](const std::vector<std::string>& words) {
        for (const std::string& w : words) {
            if (out.size() >= count) return;
            if (w.size() <= place.prefix.size() || w.compare(0, place.prefix.size(), place.prefix))
                continue;
            if (p.model.forgotten(w) || std::find(out.begin(), out.end(), w) != out.end()) continue;
            out.push_back(w);
        }
    };
    // The user's words said after the previous one come first, then the two the user says most
    // (when said more than once), then the general model's, which knows the sentence better than
    // a bare count does, and the user's other words last.
    if (!place.previous.empty()) take(p.model.suggestAfter(place.previous, place.prefix, count));
    const std::vector<std::string> own = p.model.suggest(place.prefix, count * 2);
    std::vector<std::string> often;
    for (const std::string& w : own)
        if (often.size() < 2 && p.model.countOf(w) > 1) often.push_back(w);
    take(often);
    if (general)
        take(*general);
    else if (p.general)
        take(p.general->suggest(past, count * 3));
    take(own);
    return out;
}

}  // namespace voxline
