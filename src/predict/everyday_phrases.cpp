// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/everyday_phrases.hpp"

#include <algorithm>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "predict/vocabulary.hpp"

namespace voxline {

namespace {
const std::string phrasesHeader = "VOXLINE phrases 1";

bool isPhrase(const std::string& line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || c == '\'' || c == ' '; });
}
}  // namespace

std::filesystem::path phrasesPath() {
    return vocabularyPath().parent_path() / phrasesFileName;
}

bool EverydayPhrases::load(const std::filesystem::path& path) {
    try {
        return fromLines(splitLines(readFileBytes(path)));
    } catch (const VoxlineError&) {
        *this = EverydayPhrases();
        return false;
    }
}

bool EverydayPhrases::fromLines(const std::vector<std::string>& lines) {
    *this = EverydayPhrases();
    if (lines.empty() || lines[0] != phrasesHeader) return false;
    EverydayPhrases p;
    std::size_t learned = 0;
    for (std::size_t i = 1; i < lines.size() && learned < maxPhrases; ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        if (!isPhrase(line)) return false;
        const std::vector<std::string> ws = modelWords(line);
        if (ws.empty()) continue;
        // Each phrase ends its sentence, so that none leads into the next.
        p.said.learn(line + ".");
        p.starts.learn(ws.front() + ".");
        ++learned;
    }
    *this = std::move(p);
    return true;
}

}  // namespace voxline
