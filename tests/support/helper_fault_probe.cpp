// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/helper_fault_probe.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>

#include "platform/signal_free_thread.hpp"

namespace voxline::testing {

// Maps two pages over a file of one byte and lets a detached helper thread read the second page,
// which has no file behind it, so that the read raises SIGBUS.
void faultOnAHelperThread(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "cut-short";
    std::ofstream(file) << "x";
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    void* page = ::mmap(nullptr, 2 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    // Status 4 means the mapping failed, 5 that the read went through without a fault.
    if (page == MAP_FAILED) ::_exit(4);
    startSignalFreeThread([page] {
        [[maybe_unused]] volatile char c = static_cast<const volatile char*>(page)[4096];
        ::_exit(5);  // not reached
    }).detach();
}

}  // namespace voxline::testing
