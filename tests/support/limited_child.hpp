// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A part of a test that could grow memory without bound, run in a child process of its own
// under a limit, so that a fault fails the test instead of taking the machine.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace voxline::testing {

struct LimitedRun {
    std::optional<int> status;  // the wait status; nothing when it outlived its time
    bool overMemory = false;    // its resident memory passed the bound and it was killed
    std::string out;            // what it wrote to its standard output
    std::string err;            // and to its standard error
    std::chrono::milliseconds took{0};
};

// A build with AddressSanitizer, whose own memory (shadow, quarantine) outweighs the program's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool sanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool sanitizedBuild = true;
#else
inline constexpr bool sanitizedBuild = false;
#endif
#else
inline constexpr bool sanitizedBuild = false;
#endif

// Limits this process's address space to bytes (RLIMIT_AS); nothing in a sanitizer build,
// whose shadow memory fills the address space.
void limitAddressSpace(std::size_t bytes);

// Runs body in a child process, its return value the exit status, its output caught. The
// child is killed after time, or when its resident memory passes residentKb (in a sanitizer
// build, 4 GiB at the least). Before body,
// the child's address space is limited to addressSpace bytes more than it holds at the fork
// (RLIMIT_AS), except in a sanitizer build, whose shadow memory fills the address space.
// Call it from a process with no other thread: a thread that holds a lock of the allocator at
// the fork (a sanitizer's is not made safe for it) leaves the child waiting for ever. Whatever
// the case needs beside it, a test server say, is made in body.
LimitedRun runLimited(const std::function<int()>& body, std::size_t addressSpace, long residentKb,
                      std::chrono::milliseconds time);

// The same for the program itself with these arguments and environment (added to the test's),
// its address space limited to addressSpace bytes in all.
LimitedRun runProgramLimited(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             std::size_t addressSpace, long residentKb,
                             std::chrono::milliseconds time);

}  // namespace voxline::testing
