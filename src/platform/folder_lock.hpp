// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A lock on a folder, held for as long as the object lives: one copy of the program per data
// folder, and a rescue folder that the start-up's clean-up leaves alone while it is written.
// The lock is flock(2) on the folder itself, so it needs no file of its own, works in a folder
// that cannot be written, and ends with the process however the process ends.
#include <filesystem>
#include <string>

namespace voxline {

class FolderLock {
  public:
    enum class State {
        None,           // nothing asked for (a default-made lock)
        Held,           // this object holds the folder
        HeldElsewhere,  // another process, or another lock of this one, holds it
        NoLocks,        // the folder's file system takes no locks: it can only be used unlocked
        Unavailable,    // the folder cannot be opened or locked for another reason (gone, or
                        // one the user may write but not read)
    };

    FolderLock() = default;
    // Tries to take the folder; never waits.
    explicit FolderLock(const std::filesystem::path& dir);
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // Who holds the folder when state() is HeldElsewhere, in words for the user:
    // "process 4711 (voxline)", or "another process" when the system does not say.
    const std::string& holder() const { return holder_; }
    // Why the folder could not be locked when state() is NoLocks or Unavailable.
    const std::string& reason() const { return reason_; }

    // True while this object holds the folder that is at dir now: false once that folder was
    // removed or replaced after it was opened.
    bool isAt(const std::filesystem::path& dir) const;

    // Gives the folder free now.
    void release();

  private:
    int fd_ = -1;
    State state_ = State::None;
    std::string holder_;
    std::string reason_;
};

}  // namespace voxline
