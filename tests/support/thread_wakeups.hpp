#pragma once
// The context switches of this process's threads, read from /proc: a thread that sleeps in the
// kernel adds none.
#include <cstdint>

namespace voxline::testing {

// The switches of every thread of the process except the calling one, added up.
std::uint64_t switchesOfOtherThreads();

}  // namespace voxline::testing
