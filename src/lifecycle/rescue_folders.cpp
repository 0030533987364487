// SPDX-License-Identifier: GPL-3.0-or-later
// Rescue folders under ~/voxline-rescue: made one per rescue, locked while written, and the
// debris of a killed rescue removed at the next start.
#include "lifecycle/rescue_folders.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"

namespace voxline {

namespace fs = std::filesystem;

namespace {

constexpr int rescueNames = 1000;

std::string stampNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

bool allDigits(std::string_view t) {
    return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos;
}

// A name newRescueFolder gives: "20240131-142501", or the same with "-2" and on.
bool isRescueName(std::string_view name) {
    if (name.size() < 15 || !allDigits(name.substr(0, 8)) || name[8] != '-' ||
        !allDigits(name.substr(9, 6)))
        return false;
    return name.size() == 15 || (name[15] == '-' && allDigits(name.substr(16)));
}

// Whether base is a folder of this user's own that no one else may write, reached without a
// link: the rescue never goes through a link or into a folder that another user could have
// planted (with HOME unset, base lies in a folder every user writes).
bool ownPrivateFolder(const fs::path& base) {
    const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    const bool own = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
    ::close(fd);
    return own;
}

// base made if missing (its own parents with it), mode 0700. A base that is a link or not the
// user's own alone is left alone, and a new private folder beside it, "<base>-XXXXXX", takes
// its place.
fs::path rescueBase(const fs::path& base) {
    std::error_code ec;
    if (base.has_parent_path()) fs::create_directories(base.parent_path(), ec);
    if (ec) throw FileWriteError(base.string(), ec.message());
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        throw FileWriteError(base.string(), std::generic_category().message(errno));
    if (ownPrivateFolder(base)) return base;
    std::string name = base.string();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    name += "-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        throw FileWriteError(base.string(), std::generic_category().message(errno));
    return name;
}

}  // namespace

RescueFolder newRescueFolder(const fs::path& base) {
    const std::string stamp = stampNow();
    fs::path home = rescueBase(base);
    for (int n = 1; n <= rescueNames; ++n) {
        const fs::path dir = home / (n == 1 ? stamp : stamp + "-" + std::to_string(n));
        // The user's alone: the files saved into it are the user's words.
        if (::mkdir(dir.c_str(), 0700) != 0) {
            // Taken by an earlier rescue, or base was removed by a clean-up meanwhile: the next
            // name, with base made again.
            const int err = errno;
            if (err == ENOENT) home = rescueBase(base);
            if (err == EEXIST || err == ENOENT) continue;
            throw FileWriteError(dir.string(), std::generic_category().message(err));
        }
        FolderLock lock(dir);
        // A clean-up may have taken or removed the empty folder between its making and the lock.
        // On a file system without locks no clean-up takes a folder, so the new one serves.
        if ((lock.held() && lock.isAt(dir)) || lock.state() == FolderLock::State::NoLocks)
            return {dir, home, std::move(lock)};
    }
    throw FileWriteError(base.string(), "a thousand rescue folders are in the way");
}

std::vector<std::string> cleanRescueFolders(const fs::path& base) {
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(base, ec), end;
    // A rescue folder holds few names; the bound keeps a huge one from stalling the start-up.
    for (int seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        const fs::path dir = it->path();
        struct stat st {};
        if (!isRescueName(dir.filename().string()) || ::lstat(dir.c_str(), &st) != 0 ||
            !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // A folder that another copy is writing into is held by it.
        const FolderLock lock(dir);
        if (!lock.held() || !lock.isAt(dir)) continue;
        for (const std::string& name : removeStaleTemporaries(dir))
            removed.push_back((dir / name).string());
        if (::rmdir(dir.c_str()) == 0) removed.push_back(dir.string());  // only when empty
    }
    if (::rmdir(base.c_str()) == 0) removed.push_back(base.string());
    return removed;
}

}  // namespace voxline
