/*
 * Points descriptor 2 at /dev/null on construction and puts the saved copy back in release, which
 * the destructor also calls.
 */
#include "platform/window/stderr_silencer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace voxline::window {

StderrSilencer::StderrSilencer() {
    std::fflush(stderr);
    // Duplicates from 3 up, so the copy never lands on 0, 1 or 2.
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ < 0 || null < 0) {
        if (null >= 0) ::close(null);
        return;
    }
    ::dup2(null, 2);
    ::close(null);
}

StderrSilencer::~StderrSilencer() {
    release();
}

void StderrSilencer::release() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
}

}  // namespace voxline::window
