// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The way from the command line to the talk screen, step by step, with its restart points.
#include <string>
#include <vector>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// True when an argument is "/S", in either case, or --demo, anywhere on the command line.
bool commandLineSelectsDemo(const std::vector<std::string>& args);

Entry startProgram(Session& s, const std::vector<std::string>& args);  // mode and banner
Entry loadSettingsFile(Session& s);                                    // restart point S
Entry askPortQuestion(Session& s);                                     // restart point P
Entry loadWordList(Session& s);                                        // restart point W
Entry loadMacroList(Session& s);                                       // restart point M
Entry finishStartup(Session& s);

// Shows what a load found wrong with a file and waits for a key; the last page ends with
// lastPrompt.
void showFileNotices(Session& s, const std::vector<std::string>& problems,
                     const std::string& lastPrompt = "Press any key to continue");

}  // namespace voxline
