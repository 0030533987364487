// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program (LD_PRELOAD), this makes one folder behave as a file system that
// has no locks to give: every flock(2) on a file or folder under VOXLINE_TEST_NO_LOCKS_UNDER
// fails with the errno in VOXLINE_TEST_NO_LOCKS_ERRNO, as such a file system's own flock
// does. Every other flock is the C library's.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// True when the descriptor names something at or below the folder.
bool under(int fd, const char* folder) {
    char name[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
    if (n <= 0) return false;
    const std::size_t length = std::strlen(folder);
    return static_cast<std::size_t>(n) >= length && std::strncmp(name, folder, length) == 0 &&
           (static_cast<std::size_t>(n) == length || name[length] == '/');
}

}  // namespace

extern "C" int flock(int fd, int operation) {
    const char* folder = std::getenv("VOXLINE_TEST_NO_LOCKS_UNDER");
    const char* err = std::getenv("VOXLINE_TEST_NO_LOCKS_ERRNO");
    if (folder != nullptr && err != nullptr && under(fd, folder)) {
        errno = std::atoi(err);
        return -1;
    }
    using Flock = int (*)(int, int);
    static const auto real = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, operation);
}
