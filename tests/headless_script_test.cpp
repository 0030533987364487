// SPDX-License-Identifier: GPL-3.0-or-later
// The headless run itself: a script whose keys or probes the program never reached fails the
// test, so that a probe placed after the end of the run cannot pass by not running.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::Headless;

TEST(HeadlessScript, StepsLeftAfterTheProgramEndedFailTheTest) {
    const char* const leftOvers[] = {"probe", "key", "pause"};
    for (const std::string left : leftOvers) {
        SCOPED_TRACE(left);
        EXPECT_NONFATAL_FAILURE(
            {
                Headless h;
                h.writeStandardFiles();
                h.type("<f10>");
                if (left == "probe") h.probe([] {});
                if (left == "key") h.type("a");
                if (left == "pause") h.type("<pause:5s>");
                h.run();
            },
            "before its script was used up");
    }
}

TEST(HeadlessScript, AScriptUsedUpPassesAndEveryProbeRan) {
    Headless h;
    h.writeStandardFiles();
    int ran = 0;
    h.type("hi").probe([&] { ++ran; }).type("<enter>").probe([&] { ++ran; }).type("<f10>");
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(ran, 2);
    // A script that ends while the program waits for a key is used up too.
    Headless waiting;
    waiting.writeStandardFiles();
    waiting.type("hi").probe([&] { ++ran; });
    EXPECT_EQ(waiting.run(), std::nullopt);
    EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace voxline
