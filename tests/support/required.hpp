// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Facilities that a test needs from the machine: a display server, socat, a keyboard layout
// switch. A developer's machine may lack one and the test skips; in CI (CI=true), where
// scripts/setup --tests installed them, a missing one fails the test, so that a green run
// cannot hide a whole front-end behind skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace voxline::testing {

inline bool inCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace voxline::testing

// Skips the test for want of a facility, or fails it in CI. Use in a test body or SetUp.
#define VOXLINE_REQUIRE(available, why)                                          \
    if (available) {                                                             \
    } else if (::voxline::testing::inCi())                                       \
        GTEST_FAIL() << why << " (CI has it installed, so this is a failure)";   \
    else                                                                         \
        GTEST_SKIP() << why
