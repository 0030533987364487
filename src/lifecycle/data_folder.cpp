// SPDX-License-Identifier: GPL-3.0-or-later
#include "lifecycle/data_folder.hpp"

#include "lifecycle/rescue_folders.hpp"
#include "lifecycle/save_and_quit.hpp"
#include "lifecycle/startup.hpp"
#include "platform/line_file.hpp"

namespace voxline {

bool claimDataFolder(Session& s) {
    // A session run again keeps the folder it holds.
    if (!s.folderLock.isAt(s.io.dataDir)) s.folderLock = FolderLock(s.io.dataDir);
    const FolderLock::State state = s.folderLock.state();
    if (state == FolderLock::State::Held) return true;
    // A file system without locks can only be used unlocked; the user is told what that risks.
    if (state == FolderLock::State::NoLocks) {
        s.startupNotices.push_back("The folder " + dataFolderName(s) +
                                   " is on a file system without locks (" + s.folderLock.reason() +
                                   "): it is used unlocked, and a second copy started in it "
                                   "would not be kept out.");
        return true;
    }
    // Two copies in one folder would each save what they have, and the last to end would wipe
    // out what the other added; a folder that cannot be locked cannot keep a second copy out.
    constexpr const char* twoCopies =
        "Two copies in one folder would save over each other's words and macros, so this copy "
        "ends without reading or changing any file there. ";
    const std::string notice =
        state == FolderLock::State::HeldElsewhere
            ? "VOXLINE is already running in the folder " + dataFolderName(s) + ", as " +
                  s.folderLock.holder() + ". " + twoCopies +
                  "Go back to the copy that is running, or end it with F10 and start again."
            : "VOXLINE cannot lock the folder " + dataFolderName(s) + " (" + s.folderLock.reason() +
                  "), so it cannot keep a second copy out of it. " + twoCopies +
                  "Let the folder be read as well as written, or start in another.";
    s.exitStatus = 1;
    s.exitMessage = notice + "\n";
    showFileNotices(s, {notice}, "Press any key to end");
    return false;
}

void noteUnwritableFolder(Session& s) {
    const std::string why = folderWriteProblem(s.io.dataDir);
    if (why.empty()) return;
    std::string notice = "The folder " + dataFolderName(s) + " cannot be written (" + why +
                         "): the files cannot be saved there";
    if (!s.rescueDir.empty())
        notice += ", so F10 will save them in a new folder under " + s.rescueDir.string();
    s.startupNotices.push_back(notice + ".");
}

void cleanDataFolder(Session& s) {
    // A save cut short (the process killed) leaves its temporary file behind, and a rescue cut
    // short its folder too.
    removeStaleTemporaries(s.io.dataDir);
    if (!s.rescueDir.empty()) cleanRescueFolders(s.rescueDir);
}

}  // namespace voxline
