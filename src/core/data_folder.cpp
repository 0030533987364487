// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data_folder.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace voxline {

namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return {};
}

// Makes the folder and its missing parents, each new one with mode 0700 (as the user's data
// folders are made); an empty text when the folder exists afterwards.
std::string makeFolder(const std::filesystem::path& dir) {
    std::filesystem::path at;
    for (const auto& part : dir) {
        at /= part;
        if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST)
            return "cannot make the folder " + at.string() + ": " + std::strerror(errno);
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return dir.string() + " is not a folder";
    return "";
}

}  // namespace

std::filesystem::path desktopDataFolder() {
    // Relative values are to be ignored, as the XDG base directories say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::filesystem::path(data) / "voxline";
    const std::filesystem::path home = homeFolder();
    if (home.empty()) return {};
    return home / ".local" / "share" / "voxline";
}

DataFolder chooseDataFolder(const CommandLine& c) {
    DataFolder f;
    switch (c.folder) {
        case FolderChoice::Current:
            f.path = ".";
            break;
        case FolderChoice::Given: {
            f.path = c.folderPath;
            std::error_code ec;
            if (!std::filesystem::is_directory(f.path, ec))
                f.problem =
                    "--folder " + c.folderPath + ": " +
                    (std::filesystem::exists(f.path, ec) ? "not a folder" : "no such folder");
            break;
        }
        case FolderChoice::Desktop:
            f.path = desktopDataFolder();
            if (f.path.empty())
                f.problem = "no home folder to keep the files in (HOME is not set)";
            else
                f.problem = makeFolder(f.path);
            break;
    }
    return f;
}

}  // namespace voxline
