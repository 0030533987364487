// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/spare_threads.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/signal_free_thread.hpp"
#include "platform/stop_request.hpp"

namespace voxline {

namespace {

struct Pool {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::function<void()>> jobs;
    int waiting = 0;  // threads waiting for a job, less the jobs queued for them
};

// Never destroyed: its threads wait on it until the process ends.
Pool& pool() {
    static Pool& p = *new Pool;
    return p;
}

void serve() {
    // A load here (the user's model, the everyday words) is not cut short by an ending signal:
    // the main thread answers it, and its save waits for what the load reads.
    leaveStopRequestsToMainThread();
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    for (;;) {
        p.work.wait(hold, [&p] { return !p.jobs.empty(); });
        std::function<void()> job = std::move(p.jobs.front());
        p.jobs.pop_front();
        hold.unlock();
        try {
            job();
        } catch (...) {
            // A job tells its own failures; the thread serves the next.
        }
        job = nullptr;
        hold.lock();
        ++p.waiting;
    }
}

void makeThread() {
    startSignalFreeThread(serve).detach();
}

}  // namespace

void makeSpareThreads(int n) {
    for (int i = 0; i < n; ++i) {
        makeThread();
        std::lock_guard<std::mutex> hold(pool().lock);
        ++pool().waiting;
    }
}

void runOnSpareThread(std::function<void()> job) {
    Pool& p = pool();
    std::unique_lock<std::mutex> hold(p.lock);
    if (p.waiting == 0) {
        hold.unlock();
        makeThread();
        hold.lock();
    } else {
        --p.waiting;
    }
    p.jobs.push_back(std::move(job));
    p.work.notify_one();
}

}  // namespace voxline
