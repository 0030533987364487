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

// Limits this process's address space to bytes (RLIMIT_AS); nothing in a sanitizer build,
// whose shadow memory fills the address space.
void limitAddressSpace(std::size_t bytes);

// Runs body in a child process, its return value the exit status, its output caught. The
// child is killed after time, or when its resident memory passes residentKb. Before body,
// the child's address space is limited to addressSpace bytes more than it holds at the fork
// (RLIMIT_AS), except in a sanitizer build, whose shadow memory fills the address space.
LimitedRun runLimited(const std::function<int()>& body, std::size_t addressSpace, long residentKb,
                      std::chrono::milliseconds time);

// The same for the program itself with these arguments and environment (added to the test's),
// its address space limited to addressSpace bytes in all.
LimitedRun runProgramLimited(const std::vector<std::string>& args,
                             const std::vector<std::pair<std::string, std::string>>& env,
                             std::size_t addressSpace, long residentKb,
                             std::chrono::milliseconds time);

}  // namespace voxline::testing
