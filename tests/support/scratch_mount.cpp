// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scratch_mount.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace voxline::testing {

// Mounts a small tmpfs over a test's folder and then drives it into the faults a test asks for. An
// object comes only from a mount that succeeded, so the destructor has one to detach; the detach
// is lazy, so a file still open inside does not hold it up. A mount that is refused gives null and
// a reason, while later failures throw.
std::unique_ptr<ScratchMount> ScratchMount::make(const std::filesystem::path& dir, std::size_t kB,
                                                 std::string& why) {
    const std::string options = "size=" + std::to_string(kB) + "k,mode=0755";
    if (::mount("voxline-test", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<ScratchMount>(new ScratchMount(dir));
}

ScratchMount::~ScratchMount() {
    ::umount2(dir_.c_str(), MNT_DETACH);
}

void ScratchMount::fill(const std::string& name) {
    const int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create the filler: " + std::string(std::strerror(errno)));
    // The size halves from 4096 down to 1, and each size is written until a write fails or comes
    // back short.
    const std::vector<char> block(4096, 'f');
    // Whole blocks first, then single bytes into the last partial block.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
}

void ScratchMount::unfill(const std::string& name) {
    std::filesystem::remove(dir_ / name);
}

void ScratchMount::setReadOnly(bool readOnly) {
    // A remount sets these flags anew, so nosuid and nodev are given again or they would be
    // cleared.
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    if (::mount("voxline-test", dir_.c_str(), "tmpfs", flags, nullptr) != 0)
        throw std::runtime_error("cannot remount: " + std::string(std::strerror(errno)));
}

}  // namespace voxline::testing
