// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A crash in a helper thread (a SIGSEGV or SIGBUS in the sound steward, a voice's worker, a
// library's thread): the main thread is whole, so it saves the files and hands the terminal
// back as at any other end, and only then does the process die of the fault. The faulting
// thread waits in its handler for that, for a bounded time, and ends the process itself when
// the main thread does not come.
#include <csignal>

namespace voxline {

// The synchronous faults a helper thread must take itself: blocked, the kernel would end the
// process at once, before any handler could save or restore.
inline constexpr int helperFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Whether the calling thread is the process's main thread. Safe in a signal handler.
bool onMainThread() noexcept;
// In the handler of a fault on a helper thread: notes the fault, which the caller then asks the
// main thread to answer, and returns true; false when a fault was noted already (a second
// one is not waited for).
bool noteHelperFault(int sig) noexcept;
// Waits in the handler until the main thread ends the process, at most 5 s.
void awaitTheMainThread() noexcept;
// For a front-end without a signal pipe of its own (the window): a fault on a helper thread
// sends the process stopSignal, which the front-end answers as any stop request, and waits;
// any other fault ends the process at once, as by default. Installed once per process.
void askHelperFaultsBySignal(int stopSignal);
// The signal of a helper thread's fault noted, or 0.
int helperFault() noexcept;
// Called by the main thread once everything is saved and handed back: ends the process with
// the fault's own signal, as the crash would have.
[[noreturn]] void endWithHelperFault(int sig) noexcept;

}  // namespace voxline
