// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/key_notation.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace voxline::testing {
namespace {

TEST(KeyNotation, ReadsLikeWhatTheUserTyped) {
    auto strokes = parseKeys("t<space><f10><lshift><a:repeat><s-1><pause:3s><lt>");
    // Each character or bracketed name is one stroke, the pause included.
    ASSERT_EQ(strokes.size(), 8u);
    // A key written without an action is a press and its release; with one, as in <a:repeat>, it
    // is that single event.
    EXPECT_EQ(strokes[0].events,
              (std::vector<KeyEvent>{KeyEvent::character("t"),
                                     KeyEvent::character("t", KeyAction::Release)}));
    EXPECT_EQ(strokes[1].events[0].key, " ");
    EXPECT_EQ(strokes[2].events[0].key, extendedKey(scan::F10));
    EXPECT_EQ(strokes[3].events,
              (std::vector<KeyEvent>{KeyEvent::shift(ShiftKey::LeftShift, KeyAction::Press),
                                     KeyEvent::shift(ShiftKey::LeftShift, KeyAction::Release)}));
    EXPECT_EQ(strokes[4].events,
              std::vector<KeyEvent>{KeyEvent::character("a", KeyAction::Repeat)});
    EXPECT_EQ(strokes[5].events[0].modifiers, modifier::Shift);
    // A pause holds no key events, only its length in milliseconds: 3s gives 3000.
    EXPECT_EQ(strokes[6].pauseMs, 3000);
    EXPECT_TRUE(strokes[6].events.empty());
    // A plain < opens a name, so the character itself is written <lt>.
    EXPECT_EQ(strokes[7].events[0].key, "<");
}

TEST(KeyNotation, NamesGoBothWaysAndMistakesAreCaught) {
    for (const char* name : {"<enter>", "<esc>", "<bs>", "<tab>", "<f1>", "<home>", "<del>",
                             "<ins>", "<right>", "<down>"}) {
        auto strokes = parseKeys(name);
        ASSERT_EQ(strokes.size(), 1u);
        EXPECT_EQ(keyName(strokes[0].events[0].key), name);
    }
    // One mistake of each kind: an unknown name, a name never closed, and an unknown action after
    // the colon. Each throws instead of being typed as it stands.
    EXPECT_THROW(parseKeys("<nosuchkey>"), std::invalid_argument);
    EXPECT_THROW(parseKeys("<enter"), std::invalid_argument);
    EXPECT_THROW(parseKeys("<a:sideways>"), std::invalid_argument);
}

}  // namespace
}  // namespace voxline::testing
