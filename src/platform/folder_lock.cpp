// SPDX-License-Identifier: GPL-3.0-or-later
// The folder lock: flock(2) on the folder's own descriptor, and the holder found in /proc/locks.
#include "platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace voxline {

namespace {

// The name the system gives a process ("voxline"), or "" when it is gone or hidden.
std::string processName(long pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process that holds a whole-file lock on the folder, from the kernel's table of locks:
// lines like "1: FLOCK  ADVISORY  WRITE 4711 08:02:131075 0 EOF", the device in hexadecimal.
std::string lockHolder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "another process";
    std::ostringstream id;
    id << std::hex;
    id.width(2);
    id.fill('0');
    id << major(st.st_dev) << ':';
    id.width(2);
    id << minor(st.st_dev) << ':' << std::dec << st.st_ino;
    const std::string wanted = id.str();
    std::ifstream locks("/proc/locks");
    std::string line;
    // The table is short; the bound keeps a strange one from stalling the start.
    for (int n = 0; n < 100000 && std::getline(locks, line); ++n) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        fields >> number >> kind;
        if (kind == "->") continue;  // a process waiting for the lock, not holding it
        fields >> mode >> access >> pid >> device;
        if (kind != "FLOCK" || device != wanted || pid <= 0) continue;
        const std::string name = processName(pid);
        return "process " + std::to_string(pid) + (name.empty() ? "" : " (" + name + ")");
    }
    return "another process";
}

}  // namespace

FolderLock::FolderLock(const std::filesystem::path& dir) {
    const std::filesystem::path p = dir.empty() ? std::filesystem::path(".") : dir;
    fd_ = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        state_ = State::Unavailable;
        reason_ = std::generic_category().message(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    const int err = errno;
    if (err == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        holder_ = lockHolder(fd_);
    } else {
        // What flock(2) says on a file system that has no locks to give.
        const bool noLocks = err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL;
        state_ = noLocks ? State::NoLocks : State::Unavailable;
        reason_ = std::generic_category().message(err);
    }
    ::close(fd_);
    fd_ = -1;
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_),
      state_(other.state_),
      holder_(std::move(other.holder_)),
      reason_(std::move(other.reason_)) {
    other.fd_ = -1;
    other.state_ = State::None;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        state_ = other.state_;
        holder_ = std::move(other.holder_);
        reason_ = std::move(other.reason_);
        other.fd_ = -1;
        other.state_ = State::None;
    }
    return *this;
}

bool FolderLock::isAt(const std::filesystem::path& dir) const {
    struct stat locked {
    }, named{};
    return fd_ >= 0 && ::fstat(fd_, &locked) == 0 && ::stat(dir.c_str(), &named) == 0 &&
           locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the only descriptor ends the lock
    fd_ = -1;
    if (state_ == State::Held) state_ = State::None;
}

}  // namespace voxline
