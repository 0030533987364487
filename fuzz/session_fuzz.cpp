// SPDX-License-Identifier: GPL-3.0-or-later
// A whole program run on the headless platform, driven by fuzzed key scripts with the key
// traps, the screens, pauses, F10 and synthesizer failures mixed in; the checks of
// random_session.hpp after every key, and the files against memory after every run.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "support/random_session.hpp"

using namespace voxline;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    auto nextByte = [&]() -> int { return at < size ? data[at++] : -1; };
    const testing::SessionPlay play = testing::playSession(nextByte, size);
    fuzz::check(play.failure.empty(), play.failure);
    return 0;
}
