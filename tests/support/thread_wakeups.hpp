// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The context switches of this process's threads, read from /proc: a thread that sleeps in the
// kernel adds none.
#include <sys/types.h>

#include <cstdint>

namespace voxline::testing {

// The switches of every thread of the process except the calling one, added up.
std::uint64_t switchesOfOtherThreads();
// The switches of every thread of another process.
std::uint64_t switchesOfProcess(pid_t pid);

}  // namespace voxline::testing
