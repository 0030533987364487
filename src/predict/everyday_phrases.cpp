// SPDX-License-Identifier: GPL-3.0-or-later
#include "predict/everyday_phrases.hpp"

#include <algorithm>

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
    // Beside the vocabulary; nowhere (never the current folder) when the program's own place
    // is unknown.
    const std::filesystem::path words = vocabularyPath();
    return words.empty() ? words : words.parent_path() / phrasesFileName;
}

namespace {
// Learns one line of the file after its header: false for a line that is no phrase.
bool learnLine(EverydayPhrases& p, std::size_t& learned, const std::string& line) {
    if (line.empty() || line[0] == '#' || learned >= maxPhrases) return true;
    if (!isPhrase(line)) return false;
    const std::vector<std::string> ws = modelWords(line);
    if (ws.empty()) return true;
    // Each phrase ends its sentence, so that none leads into the next.
    p.said.learn(line + ".");
    p.starts.learn(ws.front() + ".");
    ++learned;
    return true;
}
}  // namespace

bool EverydayPhrases::load(const std::filesystem::path& path) {
    // A line at a time, so that the file's size bounds nothing but the time it takes.
    *this = EverydayPhrases();
    EverydayPhrases p;
    std::size_t learned = 0;
    if (!readHeadedLines(path, phrasesHeader,
                         [&](const std::string& line) { return learnLine(p, learned, line); }))
        return false;
    *this = std::move(p);
    return true;
}

bool EverydayPhrases::fromLines(const std::vector<std::string>& lines) {
    *this = EverydayPhrases();
    if (lines.empty() || lines[0] != phrasesHeader) return false;
    EverydayPhrases p;
    std::size_t learned = 0;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (!learnLine(p, learned, lines[i])) return false;
    *this = std::move(p);
    return true;
}

}  // namespace voxline
