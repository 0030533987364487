// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the user's model file on a thread of its own, so that the talk screen never waits for
// it. Until it is in, the lines said are kept and learned once it is, and nothing of the model
// may be written back: the file stays as it was until it has been read.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "predict/prediction.hpp"

namespace voxline {

// Lines said while the model is read are kept up to this many; one more waits for the read.
constexpr std::size_t maxLinesLearnedMeanwhile = 256;

// Starts reading the file into p's model (there and then where no thread can be had).
void startReadingModel(Prediction& p, const std::filesystem::path& file);
// True once no read is under way. A read that has ended is taken in here: the lines said
// meanwhile are learned, in their order, and what was wrong with the file goes into p.readNotes.
// With wait, waits for the read to end (within the bounds of the read itself).
bool modelIn(Prediction& p, bool wait = false);
// Teaches the model a line said, now or, while the model is read, once it is in.
void learnLine(Prediction& p, const std::string& line);

}  // namespace voxline
