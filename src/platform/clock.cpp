// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.hpp"

#include <chrono>
#include <ctime>

namespace voxline {

// Takes milliseconds from the steady clock, meaningful only as differences, and the time of day
// from the system clock, converted to local time.
std::int64_t SystemClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

TimeOfDay SystemClock::timeOfDay() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace voxline
