// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file of the user's own words, kept in the data folder beside the three files, and the
// setting that turns prediction on.
#include <filesystem>
#include <string>
#include <vector>

#include "predict/word_model.hpp"

namespace voxline {

inline const char* const modelFileName = "Predict.lm";
// One line: "1" turns prediction on, anything else leaves it off.
inline const char* const predictSettingName = "Predict.cfg";

// On when VOXLINE_PREDICT is "1", off when it is "0"; without it, as the setting file's first
// line says, read through the same bounded window as the other files. Off when neither says
// anything; a setting file that is there but refused (too large, a foreign link, no file, not
// readable) leaves it off with one sentence for the user in problems.
bool predictionWanted(const std::filesystem::path& settingFile, std::vector<std::string>& problems);

// Reads the model in the file into model, a line at a time, so that memory follows what the
// model keeps and not the file's size; a missing file gives an empty model. A file that
// cannot be read as a model is kept aside unchanged and an empty model takes its place; what
// happened goes into problems as one sentence for the user. Returns whether the file may be
// written back: not when the platform refuses to read it (a link into another user's file,
// something that is not a file), which is then left alone.
bool loadWordModel(const std::filesystem::path& path, WordModel& model,
                   std::vector<std::string>& problems);

// Replaces the file whole and atomically. Throws FileWriteError.
void saveWordModel(const std::filesystem::path& path, const WordModel& model);

}  // namespace voxline
