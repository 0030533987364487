// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stop_request.hpp"

#include "platform/errors.hpp"

namespace voxline {

namespace {
// A signal handler may touch nothing but a value of this type.
volatile std::sig_atomic_t pending = 0;
}  // namespace

void noteStopRequest(int sig) noexcept {
    pending = sig;
}

int pendingStopRequest() noexcept {
    return pending;
}

void clearStopRequest() noexcept {
    pending = 0;
}

void answerStopRequest() {
    if (const int sig = pending) throw TerminationRequested(sig);
}

}  // namespace voxline
