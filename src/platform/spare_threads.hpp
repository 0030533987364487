// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helper threads made before any library is loaded, for the work a run sets going in the
// background (the voice's opening, the reading of the user's model, the general model). A thread
// made while another thread loads a library waits for that load to end (the C library's loader
// lock is held across it): made beforehand, they keep the talk screen from waiting for the
// media module that the sound device's set-up loads meanwhile.
#include <functional>

namespace voxline {

// Makes n threads that take no signals and wait for work; at the start of a run, before
// anything loads a library.
void makeSpareThreads(int n);
// Runs job on a spare thread, or on a thread made for it when none is waiting (which then waits
// for the next). Never waits for the job; throws std::system_error when no thread can be had.
void runOnSpareThread(std::function<void()> job);

}  // namespace voxline
