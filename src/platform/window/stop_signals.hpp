// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stop signals for the window, the same endingSignals the terminal takes: a thread of their
// own takes them and wakes the event wait with a quit event, so that a stop request is answered
// even while the program sleeps with nothing to do. Every other thread keeps them blocked.
#include <csignal>

namespace voxline::window {

// Blocks the stop signals in the calling thread, and so in every thread it starts from now
// on (SDL's, the graphics driver's). Returns the mask it had.
sigset_t blockStopSignals();
// Gives the calling thread its mask back, as when the window could not be opened.
void restoreSignalMask(const sigset_t& old);
// Starts the thread that takes the stop signals, once per process.
void startStopSignalThread();
// The signal behind the last quit event, or 0 when the window was closed.
int takeStopSignal();
// Whether the signal thread may push quit events (the window's event queue is up).
void setStopEventsOn(bool on);

}  // namespace voxline::window
