// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/text_wrap.hpp"

namespace voxline {

// Points fd 2 at /dev/null for the object's lifetime and keeps a duplicate in saved_, where -1
// means nothing was redirected and nothing needs restoring.
QuietStderr::QuietStderr() {
    if (::isatty(STDERR_FILENO) != 1) return;  // a file or pipe does not disturb the screen
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // Takes a number from 3 up, so the copy cannot land on a closed stdin or stdout.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ >= 0 && ::dup2(null, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

void QuietStderr::write(const char* text) const {
    writeWrapped(saved_ >= 0 ? saved_ : STDERR_FILENO, text);
}

}  // namespace voxline
