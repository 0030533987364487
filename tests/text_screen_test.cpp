// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_screen.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace voxline {
namespace {

// Drives a TextScreen through positioned writes, line ends, window settings and clears, then reads
// back cells, row text and the cursor. Rows and columns count from 1, and a row has 80 columns. A
// character written in column 80 leaves the cursor there with a wrap pending, which the next
// character or line end uses up. The window set by setWindow bounds what a scroll or clear
// touches, and the last test checks which rows a renderer would have to redraw.
TEST(TextScreen, WriteAtLastColumnDefersTheWrap) {
    TextScreen s;
    s.locate(3, 79);
    s.write("ab");
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 80);
    s.write("c");  // wraps first
    EXPECT_EQ(s.cell(4, 1).ch, 'c');
    EXPECT_EQ(s.cursorColumn(), 2);
}

TEST(TextScreen, LineEndWithWrapPendingMovesDownOnce) {
    TextScreen s;
    s.locate(3, 80);
    s.write("x");
    // The pending wrap and the line end together make one move, from row 3 to row 4 and not to row
    // 5.
    s.lineEnd();
    EXPECT_EQ(s.cursorRow(), 4);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(TextScreen, LineEndOnWindowBottomScrollsOnlyTheWindow) {
    TextScreen s;
    s.locate(1, 1);
    s.write("keep");
    s.setWindow(2, 4);
    for (int r = 2; r <= 4; ++r) {
        s.locate(r, 1);
        // Rows 2 to 4 get the digits 2, 3 and 4, so a scroll by one row must leave 3, 4 and a
        // blank row.
        s.write(std::string(1, static_cast<char>('0' + r)));
    }
    s.setColours(14, 1);
    s.lineEnd();
    EXPECT_EQ(s.rowText(1).substr(0, 4), "keep");
    EXPECT_EQ(s.cell(2, 1).ch, '3');
    EXPECT_EQ(s.cell(3, 1).ch, '4');
    EXPECT_EQ(s.cell(4, 1), (Cell{0, 14, 1}));  // blanked in the current colours
    EXPECT_EQ(s.cursorRow(), 4);
}

TEST(TextScreen, OneRowWindowIsBlankedByALineEnd) {
    TextScreen s;
    s.setWindow(15, 15);
    s.locate(15, 1);
    s.write("gone");
    s.lineEnd();
    EXPECT_EQ(s.rowText(15), std::string(80, ' '));
    EXPECT_EQ(s.cursorRow(), 15);
}

TEST(TextScreen, ClearWindowBlanksItAndHomesTheCursor) {
    TextScreen s;
    s.locate(10, 5);
    s.write("x");
    s.locate(20, 5);
    s.write("y");
    s.setWindow(8, 12);
    s.clearWindow();
    EXPECT_EQ(s.cell(10, 5).ch, 0);
    EXPECT_EQ(s.cell(20, 5).ch, 'y');
    EXPECT_EQ(s.cursorRow(), 8);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(TextScreen, CursorOutsideTheWindowWritesWithoutScrolling) {
    TextScreen s;
    s.setWindow(1, 15);
    s.locate(25, 1);
    s.write(std::string(80, '='));
    EXPECT_EQ(s.rowText(25), std::string(80, '='));
    EXPECT_EQ(s.cursorRow(), 25);
    EXPECT_EQ(s.cell(15, 1).ch, 0);
}

TEST(TextScreen, CodeZeroShowsAsBlankAndEveryChangeCounts) {
    TextScreen s;
    auto v = s.version();
    // The explicit length 3 keeps the NUL and the b; built from the literal alone, the string
    // would end after the a.
    s.write(std::string("a\0b", 3));
    EXPECT_GT(s.version(), v);
    EXPECT_EQ(s.rowText(1).substr(0, 3), "a b");
    EXPECT_EQ(s.cell(1, 2).ch, 0);
}

// A renderer looks only at the rows stamped after its last draw.
TEST(TextScreen, EachChangeStampsTheRowsWhoseCellsItChanged) {
    const struct {
        const char* what;
        std::function<void(TextScreen&)> change;
        std::vector<int> rows;
    } cases[] = {
        {"a letter",
         [](TextScreen& s) {
             s.locate(7, 3);
             s.write("x");
         },
         {7}},
        {"a wrap onto the next row",
         [](TextScreen& s) {
             s.locate(7, 80);
             s.write("xy");
         },
         {7, 8}},
        {"a cursor move alone", [](TextScreen& s) { s.locate(9, 9); }, {}},
        {"a clear of the window",
         [](TextScreen& s) {
             s.setWindow(4, 6);
             s.clearWindow();
         },
         {4, 5, 6}},
        {"a scroll of the window",
         [](TextScreen& s) {
             s.setWindow(20, 22);
             s.locate(22, 1);
             s.lineEnd();
         },
         {20, 21, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen s;
        // The count taken before the change is the baseline: a row counts as changed only if its
        // stamp is greater.
        const std::uint64_t before = s.cellChanges();
        c.change(s);
        std::vector<int> stamped;
        for (int r = 1; r <= TextScreen::rows; ++r)
            if (s.rowStamp(r) > before) stamped.push_back(r);
        EXPECT_EQ(stamped, c.rows);
    }
}

}  // namespace
}  // namespace voxline
