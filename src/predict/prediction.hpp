// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Word prediction for the talk line: the user's own words over the general model, the
// suggestions on the screen, and whether prediction is on at all.
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "predict/general_model.hpp"
#include "predict/word_model.hpp"

namespace voxline {

// The most suggestions shown at once; each has a key of its own.
constexpr std::size_t maxSuggestions = 5;

struct Prediction {
    bool on = false;
    bool modelLoaded = false;  // the model is in memory and may be written back
    WordModel model;
    // The model file being read in the background (model_reading.hpp), what was said meanwhile,
    // and what the read found wrong with the file, for the user.
    struct ModelRead {
        WordModel model;
        bool loaded = false;
        std::vector<std::string> problems;
    };
    std::future<ModelRead> modelReading;
    std::vector<std::string> learnedMeanwhile;
    std::vector<std::string> readNotes;
    std::unique_ptr<GeneralModel> general;  // opened when prediction is on
    // The general model's words for generalFor, looked up on a thread of their own so that a
    // key is never kept waiting for them. After general: it ends before the model goes.
    std::future<std::vector<std::string>> generalLookup;
    std::string generalFor;
    std::vector<std::string> shown;  // the suggestions on the screen, in key order
    // shownFor of a bar that was blanked, or not drawn yet: no text the suggestions are made
    // for holds a line end.
    static constexpr const char* blanked = "\n";
    std::string shownFor = blanked;            // the text they were made for
    bool forgetNext = false;                   // the next suggestion key takes its word out
    std::optional<WordModel::Taken> undoable;  // the word just taken out, until another key
};

// The word being typed at the end of past ("" after a blank), and the two whole words before it.
struct WordPlace {
    std::string second;  // the word before previous
    std::string previous;
    std::string prefix;
    bool lineStart = false;   // no word stands before it in past, nor a sentence mark
    bool predictable = true;  // false when the word holds something no suggestion can complete
};
WordPlace wordPlace(const std::string& past);

// Up to count words that complete the word at the end of past, the likeliest first: by what this
// user said after the previous word, by how often and how lately the user said each word, by the
// general model's guess from the words before, and by how often it is said in everyday English.
// The word already typed whole, a piece of a contraction and the words the user took out are
// never among them.
// The general model's words are looked up here, or taken from general where it is given (as
// looked up for generalPast(p, past)).
std::vector<std::string> suggestWords(Prediction& p, const std::string& past,
                                      std::size_t count = maxSuggestions,
                                      const std::vector<std::string>* general = nullptr);
// The text the general model is asked about for past: at a line's start, the last words of the
// line before lead into it.
std::string generalPast(const Prediction& p, const std::string& past);

}  // namespace voxline
