// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/best_effort_write.hpp"

#include <unistd.h>

#include <cerrno>

namespace voxline {

// Loops over partial writes, cutting off what each one took; EINTR retries, while any other error
// or a zero count drops the rest.
void writeBestEffort(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace voxline
