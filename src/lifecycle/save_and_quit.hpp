#pragma once
// Writing the three files at the end of the run.
#include <string>
#include <vector>

#include "app/entry.hpp"
#include "app/session.hpp"

namespace voxline {

// Writes the word file, the macro file and the settings file, each replaced whole. Returns one
// sentence per file that could not be written; the others are written regardless.
std::vector<std::string> writeAllFiles(Session& s);

// F10: writes the files and ends the program. When a file cannot be written the user is told
// which and why, nothing is lost, and the talk screen comes back so that F10 can be tried again.
Entry saveAndQuit(Session& s);

// The save of a program that must end: as F10, without questions. Files its folder cannot take
// are written to a new folder under rescueDir instead; what happened goes into exitMessage.
// Returns true when everything was saved somewhere.
bool saveBeforeEnding(Session& s);

// The save of a program that is asked to stop (terminal closed, shutdown): as F10, without
// questions.
void saveOnTermination(Session& s);

}  // namespace voxline
