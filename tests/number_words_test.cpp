// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/number_words.hpp"

#include <gtest/gtest.h>

#include "speech/time_display.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

// Checks how typed digits become spoken words and how a time of day becomes display text. Some
// tests call the conversion functions directly with tables of input and wanted text; the others
// play a whole headless run. In those, type and probe queue keys and looks at the screen, and run
// plays the queue in order, so what a probe stores in a local means something only after run.
TEST(NumberWords, DigitsBecomeTheirWords) {
    const std::pair<const char*, const char*> cases[] = {
        // The results table, row by row.
        {"7", "7"},
        {"10", " ten "},
        {"13", " thirteen "},
        {"17", "7 teen "},
        {"20", "twenty "},
        {"45", "4t5"},
        {"55", "fifty 5"},
        {"100", "1 hundred "},
        {"105", "1 hundred  and 5"},
        {"120", "1 hundred  and twenty "},
        {"2005", "2 thousand  and 5"},
        {"12345", " twelve  thousand 3 hundred  and 4t5"},
        {"110000", "1 hundred  and  ten  thousand "},
        {"1000000", "1 million "},
        {"1234567890", "1234567890"},
        // Every tens word and every teen.
        {"11", " eleven "},
        {"12", " twelve "},
        {"14", " fourteen "},
        {"15", " fifteen "},
        {"16", "6 teen "},
        {"18", "8 teen "},
        {"19", "9 teen "},
        {"30", "thirty "},
        {"40", "4t"},
        {"50", "fifty "},
        {"60", "6t"},
        {"70", "7t"},
        {"80", "8t"},
        {"90", "9t"},
        {"99", "9t9"},
        // Thousands, millions and the "and" rules.
        {"11000", " eleven  thousand "},
        {"100000", "1 hundred  thousand "},
        {"1025000", "1 million twenty 5 thousand "},
        {"12025000", " twelve  million  and twenty 5 thousand "},
        {"123456789",
         "1 hundred  and twenty 3 million 4 hundred  and fifty 6 thousand 7 hundred  and 8t9"},
        {"100000000", "1 hundred  million "},
        {"999999999", "9 hundred  and 9t9 million 9 hundred  and 9t9 thousand 9 hundred  and 9t9"},
        {"12345678901234", "12345678901234"},
        // Zeros are empty positions; leading ones still count for the "and" rules.
        {"0", ""},
        {"00", ""},
        {"007", " and 7"},
    };
    // The result comes in two strings, so the table holds them joined; where they part is checked
    // separately. The call must also empty its input, even for a ten-digit number that is passed
    // on as plain digits, so a copy is handed over.
    for (auto [in, want] : cases) {
        std::string digits = in, p1, p2;
        numberToWords(digits, p1, p2);
        EXPECT_EQ(p1 + p2, want) << "digits " << in;
        EXPECT_TRUE(digits.empty()) << "digits " << in;
    }
}

// The "and" between millions and thousands ends the first part and does not open the second.
TEST(NumberWords, TheTwoPartsSplitAtTheThousands) {
    std::string digits = "12025000", p1, p2;
    numberToWords(digits, p1, p2);
    EXPECT_EQ(p1, " twelve  million  and ");
    EXPECT_EQ(p2, "twenty 5 thousand ");
}

TEST(NumberWords, TypedNumbersAreSpokenAsWords) {
    // Made by count so that it holds one real zero byte. The cases below are std::string pairs for
    // the same reason: a comparison through a C string would stop at that byte.
    const std::string nul(1, '\0');
    const std::pair<std::string, std::string> cases[] = {
        {"16<enter>", "6 teen  \r"},
        {"1025000<space>12025000<enter>",
         "1 million twenty 5 thousand   twelve  million  and twenty 5 thousand  \r"},
        {"f2<space><enter>", "f2 " + nul + " \r"},
        {"F2<space><enter>", "F2 " + nul + " \r"},
        {"100.<enter>", "1 hundred . " + nul + " \r"},
        {"20<s-1><enter>", "twenty ! " + nul + " \r"},
        {"7<right>8<enter>", "7 8 \r"},
        {std::string(200, '5') + "<enter>", std::string(200, '5') + " \r"},
    };
    // Each case gets its own run, and the one line sent is compared whole, spaces and carriage
    // return included. The count is asserted first because sent[0] is read next.
    for (const auto& [keys, want] : cases) {
        testing::Headless h;
        h.writeStandardFiles("1");
        h.type(keys);
        h.run();
        ASSERT_EQ(h.link.sent.size(), 1u) << keys;
        EXPECT_EQ(h.link.sent[0], want) << keys;
    }
}

// Hours from 13 lose 12 and get no leading zero (13:05 is 1:05 pm), hours 1 to 11 are padded to
// two digits (09:15 am), and hour 0 shows as 12 am. The number of leading spaces differs between
// the ranges and is part of the text.
TEST(TimeDisplay, TheFourHourRanges) {
    const std::tuple<int, int, const char*> cases[] = {
        {13, 5, "  1:05 pm "},  {23, 59, "  11:59 pm "}, {22, 0, "  10:00 pm "},
        {12, 30, " 12:30 pm "}, {12, 0, " 12:00 pm "},   {1, 0, " 01:00 am "},
        {9, 15, " 09:15 am "},  {11, 59, " 11:59 am "},  {0, 10, "  12:10 am "},
        {0, 0, "  12:00 am "},
    };
    for (auto [h, m, want] : cases) EXPECT_EQ(timeText(h, m), want) << h << ":" << m;
}

TEST(TimeDisplay, F9ShowsTheTimeOnRow16ForSevenSeconds) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.clock.timeOfDayStartSeconds = 13 * 3600 + 5 * 60;
    std::string during, after;
    // The two looks lie on either side of the seven seconds: one at 6900 ms, the other 200 ms
    // later at 7100.
    h.type("hi<f9>").probe([&] {}).type("<pause:6900>").probe([&] { during = h.row(16); });
    h.type("<pause:200>").probe([&] { after = h.row(16); });
    h.type("<space>");
    h.run();
    EXPECT_EQ(during.substr(35, 10), "  1:05 pm ");
    EXPECT_EQ(during.substr(0, 35),
              "\xCD\xCD" + std::string(" Instant Talk Keys ") + std::string(14, '\xCD'));
    // The border must be whole again across the place where the time stood.
    EXPECT_EQ(after.substr(35, 13), std::string(13, '\xCD'));
    EXPECT_EQ(after.substr(2, 19), " Instant Talk Keys ");
    EXPECT_EQ(h.screen.cursorRow(), 1);
    EXPECT_EQ(h.screen.cursorColumn(), 4);
    EXPECT_EQ(h.text(1), "Hi");
}

TEST(TimeDisplay, AKeyEndsTheWaitAndIsTyped) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.clock.timeOfDayStartSeconds = 10;  // 00:00:10
    std::string during;
    h.type("<f9>").probe([&] { during = h.row(16).substr(35, 11); });
    h.type("x<space>");
    h.run();
    EXPECT_EQ(during, "  12:00 am ");
    // Under 7000 ms shows that the key cut the wait short.
    EXPECT_LT(h.clock.now, 7000);
    EXPECT_EQ(h.text(1), "X");
    EXPECT_EQ(h.row(16).substr(35, 13), std::string(13, '\xCD'));
}

TEST(TimeDisplay, F9WhileTheRecallListIsShownRingsTheBell) {
    testing::Headless h;
    h.writeStandardFiles("1");
    h.type("t<lshift><f9>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.text(16), "");
    // The refusal must not start the timed wait, so the clock has not moved.
    EXPECT_EQ(h.clock.now, 0);
}

}  // namespace
}  // namespace voxline
