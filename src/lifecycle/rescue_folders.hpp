// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rescue folders: a new one for each run that must end while its own folder refuses the
// files, named for the moment, and the clean-up of what a killed rescue left behind.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/folder_lock.hpp"

namespace voxline {

// A new, empty rescue folder under base, mode 0700, locked so that the start-up clean-up of
// another copy leaves it alone while the files are written into it. A base that is a link, or
// that is not the user's own alone, is never gone through: a new private folder beside it,
// named "<base>-XXXXXX", serves in its place. Throws FileWriteError.
struct RescueFolder {
    std::filesystem::path path;
    std::filesystem::path base;  // the folder it was made in: base, or the one in its place
    FolderLock lock;
};
RescueFolder newRescueFolder(const std::filesystem::path& base);

// Removes from each rescue folder under base the temporary files of a killed save, then every
// rescue folder that is left empty, and base itself when nothing is left in it. Files a rescue
// saved, folders another copy is writing into and names that are not the program's own are
// kept. Returns the paths removed.
std::vector<std::string> cleanRescueFolders(const std::filesystem::path& base);

}  // namespace voxline
