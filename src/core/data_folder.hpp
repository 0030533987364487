// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The folder that holds Voxline.cfg, Word.dic and Macro.Lst, as the command line chose it.
#include <filesystem>
#include <string>

#include "core/command_line.hpp"

namespace voxline {

struct DataFolder {
    std::filesystem::path path;
    std::string problem;  // why the folder cannot be used; empty when it can
};

// The user's own data folder of the program: $XDG_DATA_HOME/voxline, or
// ~/.local/share/voxline when XDG_DATA_HOME is not an absolute path. Empty when the user has
// no home folder.
std::filesystem::path desktopDataFolder();

// The folder for this command line. A folder given with --folder must exist; the desktop's
// folder is made on first use, with its missing parents, readable by the user alone.
DataFolder chooseDataFolder(const CommandLine& c);

}  // namespace voxline
