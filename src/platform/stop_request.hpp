// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A request to stop the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT and the other signals whose
// default would end it; not the job-control ones), noted by the signal handler and
// looked at by loops that run without waiting for input, such as the loads of large files.
#include <csignal>

namespace voxline {

// Notes the request; safe to call from a signal handler.
void noteStopRequest(int sig) noexcept;
// The signal of a request not yet answered, or 0.
int pendingStopRequest() noexcept;
// Forgets the request once it is being answered.
void clearStopRequest() noexcept;
// Throws TerminationRequested when a request is pending, on a thread that answers them.
void answerStopRequest();
// From now on the calling thread leaves the requests to the main thread: a helper thread's load
// runs to its end, and the main thread, which answers the request, may still use what it read.
void leaveStopRequestsToMainThread() noexcept;

}  // namespace voxline
