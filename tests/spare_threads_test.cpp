// SPDX-License-Identifier: GPL-3.0-or-later
// The spare threads: work goes to a thread made beforehand while one waits, to a new one only
// when none does, and a job that fails leaves its thread serving the next.
#include "platform/spare_threads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>

namespace voxline {
namespace {

std::size_t threadsOfThisProcess() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& t : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST(SpareThreads, WorkGoesToASpareThreadAndANewOneIsMadeOnlyWhenNoneWaits) {
    makeSpareThreads(1);
    const std::size_t before = threadsOfThisProcess();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> firstRuns, secondRuns;
    runOnSpareThread([&, released] {
        firstRuns.set_value();
        released.wait();
    });
    ASSERT_EQ(firstRuns.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(threadsOfThisProcess(), before) << "a thread was made while one was spare";
    // The spare one is busy: the next job gets a thread of its own, at once.
    runOnSpareThread([&] { secondRuns.set_value(); });
    EXPECT_EQ(secondRuns.get_future().wait_for(std::chrono::seconds(10)),
              std::future_status::ready);
    EXPECT_EQ(threadsOfThisProcess(), before + 1);
    release.set_value();
    // A job that throws: the threads go on serving what follows.
    runOnSpareThread([] { throw std::runtime_error("a failing job"); });
    for (int i = 0; i < 20; ++i) {
        std::promise<void> ran;
        runOnSpareThread([&] { ran.set_value(); });
        ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

}  // namespace
}  // namespace voxline
