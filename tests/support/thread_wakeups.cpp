// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/thread_wakeups.hpp"

#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace voxline::testing {

namespace {
// Adds up the context switches of a process by reading the status file of each thread under its
// task folder. The counts only grow while a thread lives, so a test takes the sum twice and
// compares. A folder that cannot be opened gives 0.
std::uint64_t switchesOfTasks(const std::filesystem::path& tasks, const std::string& skip) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        if (task.path().filename() == skip) continue;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // "voluntary_ctxt_switches:" followed by a tab and 12 adds 12; stoull skips the tab.
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                total += std::stoull(line.substr(line.find(':') + 1));
        }
    }
    return total;
}
}  // namespace

std::uint64_t switchesOfOtherThreads() {
    return switchesOfTasks("/proc/self/task", std::to_string(::syscall(SYS_gettid)));
}

std::uint64_t switchesOfProcess(pid_t pid) {
    // No thread's folder has an empty name, so none is skipped.
    return switchesOfTasks("/proc/" + std::to_string(pid) + "/task", "");
}

}  // namespace voxline::testing
