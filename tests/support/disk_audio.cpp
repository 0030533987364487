#include "support/disk_audio.hpp"

#include <cstring>
#include <string>
#include <thread>

namespace voxline::testing {

std::vector<std::int16_t> DiskAudio::samples() const {
    const std::string bytes = bytesOf(path_);
    std::vector<std::int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace voxline::testing
