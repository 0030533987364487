#pragma once
// SIGINT, SIGTERM and SIGHUP for the window: a thread of their own takes them and wakes the
// event wait with a quit event, so that a stop request is answered even while the program
// sleeps with nothing to do. The main thread keeps them blocked.
namespace voxline::window {

// Starts the signal thread once per process; blocks the three signals in the calling thread
// first, so that every thread started later has them blocked too.
void catchStopSignals();
// The signal behind the last quit event, or 0 when the window was closed.
int takeStopSignal();
// Whether the signal thread may push quit events (the window's event queue is up).
void setStopEventsOn(bool on);

}  // namespace voxline::window
