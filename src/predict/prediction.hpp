#pragma once
// Word prediction for the talk line: the user's own words over the general model, the
// suggestions on the screen, and whether prediction is on at all.
#include <cstddef>
#include <future>
#include <memory>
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
    std::unique_ptr<GeneralModel> general;  // opened when prediction is on
    // The general model's words for generalFor, looked up on a thread of their own so that a
    // key is never kept waiting for them. After general: it ends before the model goes.
    std::future<std::vector<std::string>> generalLookup;
    std::string generalFor;
    std::vector<std::string> shown;  // the suggestions on the screen, in key order
    std::string shownFor;            // the text they were made for
    bool forgetNext = false;         // the next suggestion key takes its word out
};

// The word being typed at the end of past ("" after a blank), and the whole word before it.
struct WordPlace {
    std::string previous;
    std::string prefix;
    bool predictable = true;  // false when the word holds something no suggestion can complete
};
WordPlace wordPlace(const std::string& past);

// Up to count words that complete the word at the end of past: the user's own words said after
// the previous word first, then the two the user says most, then the general model's, then the
// user's other words. The word already typed whole and the words the user took out are never
// among them.
// The general model's words are looked up here, or taken from general where it is given.
std::vector<std::string> suggestWords(Prediction& p, const std::string& past,
                                      std::size_t count = maxSuggestions,
                                      const std::vector<std::string>* general = nullptr);

}  // namespace voxline
