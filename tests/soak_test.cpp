// SPDX-License-Identifier: GPL-3.0-or-later
// The soak: random keys on the headless platform, with the key traps, every screen, pauses,
// F10 and a synthesizer that stops answering mixed in, and every check of random_session.hpp
// after every key. VOXLINE_SOAK_KEYS sets the number of keys (scripts/bench plays a million).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "support/random_session.hpp"

namespace voxline::testing {
namespace {

std::size_t soakKeys() {
    const char* n = std::getenv("VOXLINE_SOAK_KEYS");
    return n ? std::strtoull(n, nullptr, 10) : 20000;
}

TEST(Soak, RandomKeysBreakNothingAndLoseNothing) {
    const std::size_t total = soakKeys();
    // Each start (first run, files, right hand, demonstration, each also with full lists) gets
    // a share of the keys.
    for (unsigned start = 0; start < 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        std::mt19937 gen(20261222u + start);
        bool first = true;
        auto nextByte = [&]() -> int {
            if (first) {
                first = false;
                return static_cast<int>(start);
            }
            return static_cast<int>(gen() & 0xff);
        };
        const auto begin = std::chrono::steady_clock::now();
        const SessionPlay play = playSession(nextByte, total / 8);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        EXPECT_EQ(play.failure, "");
        EXPECT_EQ(play.keys, total / 8);
        EXPECT_GE(play.runs, 1u);
        std::printf(
            "soak start %u: %zu keys in %zu runs, %zu utterances, lists up to %zu words and %zu "
            "macros, %.2f s\n",
            start, play.keys, play.runs, play.spoken, play.mostWords, play.mostMacros, seconds);
    }
}

}  // namespace
}  // namespace voxline::testing
