// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The everyday phrases: what a person who talks through this program says every day (greetings,
// requests, care, feelings, visitors, the phone, food, time), written for it and shipped with
// it. Learned into word models, they give the general model the word pairs and threes of
// everyday speech from the first line on, and the words a line begins with.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "predict/word_model.hpp"

namespace voxline {

inline const char* const phrasesFileName = "everyday-phrases.txt";
// Where the program finds it: beside itself, else in ../share/voxline.
std::filesystem::path phrasesPath();

// A file with more phrases than this is read up to here.
constexpr std::size_t maxPhrases = 20000;

struct EverydayPhrases {
    WordModel said;    // each phrase on its own: what follows what within it
    WordModel starts;  // the first word of each phrase

    bool empty() const { return said.wordCount() == 0; }
    // Reads the file; false, with the phrases left empty, when it is missing or damaged.
    bool load(const std::filesystem::path& path);
    // Learns lines of words in small letters and apostrophes after the file's first line;
    // lines that begin with "#" are its notice, empty lines are skipped.
    bool fromLines(const std::vector<std::string>& lines);
};

}  // namespace voxline
