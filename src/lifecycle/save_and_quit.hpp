// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the files of the run at its end.
#include <filesystem>
#include <string>
#include <vector>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// What became of the files when the run ended.
struct SaveOutcome {
    std::vector<std::string> savedInPlace;  // the names written in the data folder
    std::vector<std::string> failures;      // one sentence per file the data folder refused
    bool nothingLost = true;                // each file is in the data folder or the rescue folder
};

// Writes the word file, the macro file and the settings file, each replaced whole; the lists
// only when they were read. A file that fails does not stop the others.
SaveOutcome writeAllFiles(Session& s);

// F10: writes the files and ends the program. When a file cannot be written the user is told
// which and why, nothing is lost, and the talk screen comes back; F10 again tries once more and,
// if the folder still refuses, saves the files in the rescue folder and ends.
Entry saveAndQuit(Session& s);

// The save of a program that must end: as F10, without questions. Files its folder cannot take
// are written, with the others, to a new folder under rescueDir; every file is tried. What
// happened goes into exitMessage.
SaveOutcome saveBeforeEnding(Session& s);

// The save of a program that is asked to stop (terminal closed, shutdown): as F10, without
// questions. The exit status is 1 when a file could be saved nowhere.
void saveOnTermination(Session& s);

// The data folder as an absolute path, for messages.
std::string dataFolderName(const Session& s);

}  // namespace voxline
