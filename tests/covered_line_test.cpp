// SPDX-License-Identifier: GPL-3.0-or-later
// The talk line under the lists and screens that cover it for a while: what comes back on the
// screen is what is spoken, and what goes from the screen is not spoken.
#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::Headless;

// Fourteen spoken lines: from then on every new line is typed on row 15.
std::string fourteenLines() {
    std::string keys;
    for (int i = 0; i < 14; ++i) keys += "l<enter>";
    return keys;
}

TEST(CoveredLine, WhatCoversTheLineGivesItBackAndWhatClearsItForgetsIt) {
    struct Cover {
        const char* name;
        std::string before;  // keys that put the line on the screen
        const char* cover;   // keys that cover the line and end the cover
        int row;             // where the line stands
        const char* shown;   // that row before the next key, once the cover has gone
        const char* heard;   // the line spoken after " ok" and ENTER
    };
    const Cover cases[] = {
        {"help", "hello<space>there", "<f1><esc>", 1, "Hello there", "hello there ok \r"},
        {"help on row 15", fourteenLines() + "hello<space>there", "<f1><esc>", 15, "Hello there",
         "hello there ok \r"},
        {"configuration on row 15", fourteenLines() + "hello<space>there", "<f1><f2><esc>", 15,
         "Hello there", "hello there ok \r"},
        {"shell", "hello<space>there", "<f1><f2><f3><esc>", 1, "Hello there", "hello there ok \r"},
        {"shell on row 15", fourteenLines() + "hello<space>there", "<f1><f2><f3><esc>", 15,
         "Hello there", "hello there ok \r"},
        {"corrected-words list", "hello<space>there<space>w", "<lctrl><lctrl><bs><bs>", 1,
         "Hello there", "hello there ok \r"},
        // Where the area is cleared, the line goes with it.
        {"colour change", "hello<space>there", "<f1><f2><f7><esc>", 1, "", "ok \r"},
        {"ESC over the corrected-words list", "hello<space>there<space>w", "<lctrl><esc>", 1, "",
         "ok \r"},
    };
    for (const Cover& c : cases) {
        SCOPED_TRACE(c.name);
        Headless h;
        h.writeStandardFiles("1");
        std::string row;
        h.type(c.before).type(c.cover).probe([&] { row = h.text(c.row); });
        h.type(std::string(*c.shown ? "<space>" : "") + "ok<enter>");
        h.run();
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_EQ(row, c.shown);
        ASSERT_FALSE(h.link.sent.empty());
        EXPECT_EQ(h.link.sent.back(), c.heard);
        // What was shown and is spoken is on the screen when it is spoken.
        if (c.row < 15) {
            EXPECT_EQ(h.text(c.row), *c.shown ? "Hello there ok" : "Ok");
        }
    }
}

}  // namespace
}  // namespace voxline
