// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Monotonic time for timed waits, and the time of day for the clock display.
#include <cstdint>

namespace voxline {

struct TimeOfDay {
    int hours = 0, minutes = 0, seconds = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() = 0;
    virtual TimeOfDay timeOfDay() = 0;
};

class SystemClock : public Clock {
  public:
    std::int64_t nowMs() override;
    TimeOfDay timeOfDay() override;
};

}  // namespace voxline
