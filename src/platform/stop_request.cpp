// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stop_request.hpp"

#include "platform/errors.hpp"

namespace voxline {

namespace {
// A signal handler may touch nothing but a value of this type.
volatile std::sig_atomic_t pending = 0;
thread_local bool answeredHere = true;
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
    if (!answeredHere) return;
    if (const int sig = pending) throw TerminationRequested(sig);
}

void leaveStopRequestsToMainThread() noexcept {
    answeredHere = false;
}

}  // namespace voxline
