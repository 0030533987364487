// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The data folder at the start of a run: taken for this copy alone, and cleaned of what a killed
// run left behind.
#include "core/session.hpp"

namespace voxline {

// Takes the lock on the data folder for the whole run. When another copy holds it, says which
// folder and which process on the screen and in the exit message, waits for a key and returns
// false: this copy then ends without reading or writing any file. So does a folder that cannot
// be locked (one the user may write but not read), since it cannot keep a second copy out; only
// a folder on a file system without locks is used unlocked, with a note of the start saying so.
bool claimDataFolder(Session& s);

// Removes the temporary files of killed saves from the data folder and the rescue folders, and
// the rescue folders that are left empty.
void cleanDataFolder(Session& s);

// A folder that cannot take the files is told at the start, with the notes of the start, not
// only when F10 cannot save in it.
void noteUnwritableFolder(Session& s);

}  // namespace voxline
