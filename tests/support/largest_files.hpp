// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three files at the largest the program accepts, in the shapes that cost the most memory,
// and a run of the real program over them from the start to F10, for its peak memory.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voxline::testing {

enum class LargestShape {
    BareLineEnds,  // every file 16 MiB of nothing but line ends
    LongLines,     // a few lines of megabytes: the memos and the fields of one record each
    ManyRecords,   // as many records as a load accepts, their lines filling 16 MiB
};
std::vector<LargestShape> largestShapes();
const char* shapeName(LargestShape shape);

// Writes Voxline.cfg, Word.dic and Macro.Lst of the shape into dir.
void writeLargestFiles(const std::filesystem::path& dir, LargestShape shape);

// Runs the real program in dir in the demonstration mode, through every notice to the talk
// screen, then F10. The program's peak resident memory in kB, or nothing with the reason in
// failure when the run did not go so.
std::optional<long> peakMemoryOfARun(const std::filesystem::path& dir, std::string& failure);

}  // namespace voxline::testing
