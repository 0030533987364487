#pragma once
// Starting a helper thread that takes no signals: they are answered by the program's main
// thread. The mask is set before the thread exists, so no signal can land on it in between.
#include <pthread.h>

#include <csignal>
#include <thread>
#include <utility>

namespace voxline {

// Runs f with every signal blocked on the calling thread, and gives the mask back after, also
// when f throws. A thread that f starts, ours or a library's, inherits the blocked mask.
template <typename F>
decltype(auto) withEverySignalBlocked(F&& f) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    struct Restore {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{old};
    return std::forward<F>(f)();
}

// Like std::thread(f, args...), and throws std::system_error as it does.
template <typename F, typename... Args>
std::thread startSignalFreeThread(F&& f, Args&&... args) {
    return withEverySignalBlocked(
        [&] { return std::thread(std::forward<F>(f), std::forward<Args>(args)...); });
}

}  // namespace voxline
