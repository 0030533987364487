// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/disk_audio.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

namespace voxline::testing {

// Reads the captured sound back and gives tests a wave to hold against it. samples() copies the
// file's bytes in the machine's own byte order and drops an odd last byte. A test strips the zeros
// with sounding(), then looks for the run from squareWave() with contains(), under eventually()
// while sound is still being written.
std::vector<std::int16_t> DiskAudio::samples() const {
    const std::string bytes = bytesOf(path_);
    std::vector<std::int16_t> out(bytes.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

std::vector<std::int16_t> squareWave(int hz, double ticks, std::int16_t amplitude) {
    // 18.2 ticks make a second, so one tick is 1211.54 samples, rounded to 1212.
    const std::int64_t n = std::llround(ticks * 22050 / 18.2);
    std::vector<std::int16_t> v;
    for (std::int64_t k = 0; k < n; ++k) {
        const double cycle = static_cast<double>(k) * hz / 22050.0;
        // The fraction of the cycle decides: at 441 Hz a cycle is 50 samples, 0 to 24 high and 25
        // to 49 low.
        const bool high = cycle - static_cast<double>(static_cast<std::int64_t>(cycle)) < 0.5;
        v.push_back(high ? amplitude : static_cast<std::int16_t>(-amplitude));
    }
    return v;
}

std::vector<std::int16_t> sounding(const std::vector<std::int16_t>& all) {
    std::vector<std::int16_t> v;
    for (std::int16_t s : all)
        if (s != 0) v.push_back(s);
    return v;
}

bool contains(const std::vector<std::int16_t>& haystack, const std::vector<std::int16_t>& needle) {
    // An empty needle is found in any haystack that is not empty itself.
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // done() is asked before the clock, so even a bound of zero gets one look.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace voxline::testing
