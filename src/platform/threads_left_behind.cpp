// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threads_left_behind.hpp"

#include <atomic>

namespace voxline {

namespace {
// One flag for the whole process, set once and never cleared; atomic so that threads may share it.
std::atomic<bool> leftBehind{false};
}  // namespace

void noteThreadLeftBehind() noexcept {
    leftBehind = true;
}

bool threadLeftBehind() noexcept {
    return leftBehind;
}

}  // namespace voxline
