#pragma once
// Starting a helper thread that takes no signals: they are answered by the program's main
// thread. The mask is set before the thread exists, so no signal can land on it in between.
#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

namespace voxline {

// Like std::thread(f, args...), and throws std::system_error as it does.
template <typename F, typename... Args>
std::thread startSignalFreeThread(F&& f, Args&&... args) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    try {
        std::thread t(std::forward<F>(f), std::forward<Args>(args)...);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        return t;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        throw;
    }
}

}  // namespace voxline
