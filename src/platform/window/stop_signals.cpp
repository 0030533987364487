#include "platform/window/stop_signals.hpp"

#include <SDL.h>
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace voxline::window {

namespace {

std::atomic<int> lastSignal{0};
std::atomic<bool> eventsOn{false};

sigset_t stopSet() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGHUP);
    return s;
}

}  // namespace

void catchStopSignals() {
    static const bool started = [] {
        const sigset_t s = stopSet();
        pthread_sigmask(SIG_BLOCK, &s, nullptr);
        std::thread([] {
            const sigset_t set = stopSet();
            for (;;) {
                int sig = 0;
                if (sigwait(&set, &sig) != 0) continue;
                lastSignal = sig;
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
