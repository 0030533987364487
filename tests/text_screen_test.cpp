#include "platform/text_screen.hpp"

#include <gtest/gtest.h>

namespace voxline {
namespace {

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
    s.write(std::string("a\0b", 3));
    EXPECT_GT(s.version(), v);
    EXPECT_EQ(s.rowText(1).substr(0, 3), "a b");
    EXPECT_EQ(s.cell(1, 2).ch, 0);
}

}  // namespace
}  // namespace voxline
