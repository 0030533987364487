// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/port_settings.hpp"

#include <gtest/gtest.h>

#include "support/headless.hpp"

namespace voxline {
namespace {

// Checks the numbered port settings: how a number's text finds its setting, how a setting gives
// the dialog's answers, and what a run does with them. The lookups are called directly first;
// after that whole headless runs start from a settings file or meet a synthesizer that times out.
TEST(PortSettings, TheSixteenSettingsAndTheirAnswers) {
    const char* texts[] = {
        "com1:2400,n,8,1", "com2:2400,n,8,1", "com1:2400,n,8,2", "com2:2400,n,8,2",
        "com1:2400,e,7,1", "com2:2400,e,7,1", "com1:2400,e,7,2", "com2:2400,e,7,2",
        "com1:9600,n,8,1", "com2:9600,n,8,1", "com1:9600,n,8,2", "com2:9600,n,8,2",
        "com1:9600,e,7,1", "com2:9600,e,7,1", "com1:9600,e,7,2", "com2:9600,e,7,2"};
    for (int n = 1; n <= 16; ++n) {
        auto s = portSettingFor(std::to_string(n));
        ASSERT_TRUE(s) << n;
        EXPECT_EQ(s->text, texts[n - 1]);
        EXPECT_EQ(s->number, n);
    }
    EXPECT_EQ(portAnswersFor(*portSettingFor("16")), (PortAnswers{"2", "9", "e", "7", "2"}));
    EXPECT_EQ(portAnswersFor(*portSettingFor("1")), (PortAnswers{"1", "2", "n", "8", "1"}));
    // Only the exact decimal text counts: "09" and " 9" are refused although both could be read as
    // 9, as are the neighbours of the range, 0 and 17.
    for (const char* bad : {"", "0", "17", "09", " 9", "9 ", "x", "-1", "1x"})
        EXPECT_FALSE(portSettingFor(bad)) << "[" << bad << "]";
}

TEST(PortSettings, OpeningSetsTheAnswersAndAnUnknownNumberOpensNothing) {
    const std::pair<const char*, PortAnswers> cases[] = {
        {"16", PortAnswers{"2", "9", "e", "7", "2"}},
        {"", PortAnswers{}},
    };
    for (const auto& [number, answers] : cases) {
        testing::Headless h;
        h.writeStandardFiles("1");
        // The number is the file's first line. With an empty one the answers stay at the defaults
        // of PortAnswers and no opening is tried.
        h.writeFile("Voxline.cfg",
                    testing::crlfLines({number, "2", "1", "L", "3", "0", "", "", "O", "1"}));
        h.run();
        EXPECT_EQ(h.session.portAnswers, answers) << number;
        EXPECT_EQ(h.link.opens.size(), std::string(number).empty() ? 0u : 1u) << number;
    }
}

TEST(PortSettings, ATimeOutWhileSpeakingAsksThePortAgainAndLosesNothing) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.link.timeoutsOnSend = 1;
    std::string shown;
    h.type("hello<enter>").probe([&] { shown = h.text(10); });
    // The line that was not heard is kept: ENTER speaks it, the next letter starts a new line.
    h.type("k").type("1<pause:3s>").type("<enter>again<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(shown.substr(27), "Synthesizer not detected");
    // The send that timed out is not recorded, so "hello" appears once, from the ENTER after the
    // port was chosen again.
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"hello \r", "again \r"}));
    EXPECT_EQ(h.link.opens.size(), 2u);
    EXPECT_FALSE(h.link.isOpen());
}

}  // namespace
}  // namespace voxline
