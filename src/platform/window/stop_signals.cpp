// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/stop_signals.hpp"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <thread>

#include "platform/ending_signals.hpp"
#include "platform/stop_request.hpp"

namespace voxline::window {

namespace {

std::atomic<int> lastSignal{0};
std::atomic<bool> eventsOn{false};

sigset_t stopSet() {
    sigset_t s;
    sigemptyset(&s);
    // The same signals the terminal takes; one ignored when the program started (nohup) stays
    // ignored, since the kernel drops it before it is waited for.
    for (int sig : endingSignals()) sigaddset(&s, sig);
    return s;
}

}  // namespace

sigset_t blockStopSignals() {
    const sigset_t s = stopSet();
    sigset_t old;
    pthread_sigmask(SIG_BLOCK, &s, &old);
    return old;
}

void restoreSignalMask(const sigset_t& old) {
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void startStopSignalThread() {
    static const bool started = [] {
        std::thread([] {
            const sigset_t set = stopSet();
            for (;;) {
                int sig = 0;
                if (sigwait(&set, &sig) != 0) continue;
                lastSignal = sig;
                // A long load, which waits for no event, looks at this note instead.
                noteStopRequest(sig);
                if (eventsOn) {
                    SDL_Event e{};
                    e.type = SDL_QUIT;
                    SDL_PushEvent(&e);
                }
            }
        }).detach();
        return true;
    }();
    (void)started;
}

int takeStopSignal() {
    return lastSignal.exchange(0);
}

void setStopEventsOn(bool on) {
    eventsOn = on;
}

}  // namespace voxline::window
