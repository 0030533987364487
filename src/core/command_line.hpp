// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line asks of the program: to run (where its files live, with or without the
// demonstration mode), to print its usage or its version, or to refuse an option it does not
// know. Read before anything touches the terminal or the folder.
#include <string>
#include <vector>

namespace voxline {

// Where Voxline.cfg, Word.dic and Macro.Lst live.
enum class FolderChoice {
    Current,  // the current folder, as from a shell
    Given,    // --folder DIR
    Desktop,  // --folder-from-desktop: the user's data folder, as from the desktop's menu
};

struct CommandLine {
    enum class Action { Run, Help, Version, ListVoices, Refuse };
    Action action = Action::Run;
    bool demo = false;  // "/S" in either case, or --demo
    FolderChoice folder = FolderChoice::Current;
    std::string folderPath;  // the DIR of --folder
    std::string problem;     // with Refuse: one line naming the option, without "voxline: "
};

// Options are read in order and the first of --help (-h), --version, --list-voices or a bad
// option decides. "/S" counts only as a whole argument (blanks around it ignored), so that a path
// such as /srv/x is not the switch; other arguments are ignored, and "--" ends the options.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// Every option the command line knows, as it is written ("/S", "--folder", "-h", ...).
std::vector<std::string> commandLineOptions();

// The text of --help, and of --version ("voxline 2.0"), each ending in a line end.
std::string usageText();
std::string versionText();

}  // namespace voxline
