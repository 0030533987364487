// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_renderer.hpp"

#include <gtest/gtest.h>

#include <random>

#include "platform/cp437.hpp"
#include "support/vt_screen.hpp"

namespace voxline::terminal {
namespace {

using voxline::testing::VtScreen;

// The terminal shows the model exactly: every cell's glyph and colours in the centred area,
// the border colour all around it, and the cursor.
void expectShows(const VtScreen& vt, const TextScreen& s) {
    // A failed ASSERT leaves this helper, not the test that called it; a caller that loops has to
    // look at HasFailure itself.
    ASSERT_TRUE(vt.errors().empty()) << vt.errors().front();
    // Integer division puts an odd spare row or column at the bottom or right. A terminal of 30 x
    // 100 gives top 2 and left 10, so its cell 3,11 is the model's 1,1; one of 26 x 81 gives 0 and
    // 0, with border on two sides.
    const int top = (vt.rows() - TextScreen::rows) / 2,
              left = (vt.columns() - TextScreen::columns) / 2;
    int wrong = 0;
    for (int r = 1; r <= vt.rows(); ++r) {
        for (int c = 1; c <= vt.columns(); ++c) {
            const testing::VtCell& got = vt.cell(r, c);
            const int mr = r - top, mc = c - left;
            // Starts as a border cell and is replaced when the position falls inside the model.
            // Taking the foreground from the cell found makes that field compare equal, whatever
            // it is.
            testing::VtCell want{U' ', got.fg, s.border()};  // the border's foreground is free
            if (mr >= 1 && mr <= TextScreen::rows && mc >= 1 && mc <= TextScreen::columns) {
                const Cell& m = s.cell(mr, mc);
                want = {Cp437::codePoint(m.ch), m.fg, m.bg};
            }
            // Every differing cell is counted, but the first five alone are described, so a
            // shifted frame does not bury the log under thousands of lines.
            if (got != want && ++wrong <= 5)
                ADD_FAILURE() << "terminal cell " << r << "," << c << " holds U+" << std::hex
                              << static_cast<unsigned>(got.ch) << std::dec << " fg " << got.fg
                              << " bg " << got.bg << ", the model U+" << std::hex
                              << static_cast<unsigned>(want.ch) << std::dec << " fg " << want.fg
                              << " bg " << want.bg;
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(vt.cursorVisible(), s.cursorVisible());
    // A hidden cursor may stand anywhere, so its place is compared only while it shows.
    if (s.cursorVisible()) {
        EXPECT_EQ(vt.cursorRow(), top + s.cursorRow());
        EXPECT_EQ(vt.cursorColumn(), left + s.cursorColumn());
    }
}

void putCell(TextScreen& s, std::mt19937& rng, int row, int column) {
    s.setColours(static_cast<int>(rng() % 16), static_cast<int>(rng() % 16));
    s.locate(row, column);
    s.write(std::string(1, static_cast<char>(rng() % 256)));
}

// The cursor is placed after the cells because writing them moves it. The border changes in about
// one call in four and the cursor is hidden in about one in three, so frames with and without
// these changes both occur.
void scramble(TextScreen& s, std::mt19937& rng, int cells) {
    for (int i = 0; i < cells; ++i)
        putCell(s, rng, 1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
    if (rng() % 4 == 0) s.setBorder(static_cast<int>(rng() % 16));
    s.locate(1 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 80));
    s.showCursor(rng() % 3 != 0);
}

// Renderer and terminal live through all frames of a size, so a cell the renderer wrongly takes
// for unchanged stays wrong on the terminal and is found. The first frame follows 2000 random
// writes, later ones at most 59, sometimes none, when little but the cursor may change. The seed
// comes from the size, 25080 for 25 x 80, so a run can be repeated.
TEST(TerminalRenderer, RandomFramesRoundTripOnEveryTerminalSize) {
    const std::pair<int, int> sizes[] = {{25, 80}, {26, 81}, {30, 100}, {51, 161}};
    for (const auto& [rows, columns] : sizes) {
        SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(columns));
        std::mt19937 rng(static_cast<unsigned>(rows * 1000 + columns));
        TextScreen s;
        TerminalRenderer r;
        r.resize(rows, columns);
        VtScreen vt(rows, columns);
        scramble(s, rng, 2000);
        for (int frame = 0; frame < 40; ++frame) {
            vt.feed(r.update(s));
            expectShows(vt, s);
            if (::testing::Test::HasFailure()) return;
            scramble(s, rng, static_cast<int>(rng() % 60));
        }
    }
}

TEST(TerminalRenderer, WritesOnlyTheCellsThatChanged) {
    TextScreen s;
    s.setColours(14, 1);
    s.clearScreen();
    s.write("Hello");
    TerminalRenderer r;
    r.resize(30, 100);
    VtScreen vt(30, 100);
    vt.feed(r.update(s));
    EXPECT_EQ(r.update(s), "") << "nothing changed, nothing to write";

    s.locate(10, 40);
    s.write("x");
    // Forgets the glyphs printed so far but not what the screen shows: printed() then holds the
    // next update alone, while expectShows still checks the whole screen.
    vt.clearPrinted();
    const std::string bytes = r.update(s);
    vt.feed(bytes);
    EXPECT_EQ(vt.printed(), U"x");
    // The glyph count does not see escape sequences; this bound does, and keeps a one-letter
    // change from bringing a string of needless ones.
    EXPECT_LT(bytes.size(), 40u) << ::testing::PrintToString(bytes);
    expectShows(vt, s);

    // Cells near each other on one row go out in one run, gaps bridged rather than jumped.
    s.locate(12, 1);
    s.write("a");
    s.locate(12, 3);
    s.write("b");
    vt.clearPrinted();
    vt.feed(r.update(s));
    // The blank at 12,2 did not change but is sent again: one byte, where a jump to the b, at
    // terminal cell 14,13, would take the eight of ESC [14;13H.
    EXPECT_EQ(vt.printed(), U"a b");
    expectShows(vt, s);
}

// What a key costs the terminal, in the bytes of ECMA-48 and the VT's cursor-hiding mode:
// CUP is ESC [ row ; column H, and DECTCEM ESC [ ? 25 l hides the cursor, ESC [ ? 25 h shows it.
TEST(TerminalRenderer, ATypedLetterAtTheCursorIsTheLetterAlone) {
    // The terminal is exactly 25 x 80, so model positions appear in the bytes without an offset.
    // In the third case the cursor is hidden before the first move, or it would be seen at 3,5 on
    // its way. In the fourth the x is printed in place and one jump follows, so hiding is not
    // needed.
    const struct {
        const char* what;
        int row, column;   // where the letter goes; the cursor stands at 10,40
        const char* text;  // what is written there
        int cursorRow, cursorColumn;
        std::string bytes;
    } cases[] = {
        {"a letter where the cursor stands", 10, 40, "x", 10, 41, "x"},
        {"two letters of a burst", 10, 40, "xy", 10, 42, "xy"},
        {"a letter elsewhere: the cursor is hidden while it moves", 3, 5, "x", 10, 40,
         "\x1b[?25l\x1b[3;5Hx\x1b[10;40H\x1b[?25h"},
        {"a letter at the cursor, which then moves away", 10, 40, "x", 20, 1, "x\x1b[20;1H"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextScreen s;
        TerminalRenderer r;
        VtScreen vt(25, 80);
        s.locate(10, 40);
        // The first frame leaves the terminal's cursor at 10,40 with the colours already set; that
        // is why the letter can go out with nothing before it.
        vt.feed(r.update(s));
        s.locate(c.row, c.column);
        s.write(c.text);
        // Set after the write, which moves the model's own cursor.
        s.locate(c.cursorRow, c.cursorColumn);
        const std::string bytes = r.update(s);
        EXPECT_EQ(bytes, c.bytes);
        vt.feed(bytes);
        expectShows(vt, s);
    }
}

TEST(TerminalRenderer, BorderIsRepaintedAloneWhenItsColourChanges) {
    TextScreen s;
    s.write("text");
    TerminalRenderer r;
    r.resize(27, 84);
    VtScreen vt(27, 84);
    vt.feed(r.update(s));
    s.setBorder(4);
    vt.clearPrinted();
    vt.feed(r.update(s));
    // 27 x 84 is 2268 cells, less the 25 x 80 = 2000 of the model: 268 blanks, and none of the
    // text again.
    EXPECT_EQ(vt.printed(), std::u32string(27 * 84 - 2000, U' '));
    expectShows(vt, s);

    TerminalRenderer exact;  // no room around the screen: no border to paint
    VtScreen vt80(25, 80);
    vt80.feed(exact.update(s));
    s.setBorder(2);
    EXPECT_EQ(exact.update(s), "");
}

TEST(TerminalRenderer, PcColourNumbersBecomeTheirSgrColours) {
    // PC order: black, blue, green, cyan, red, magenta, brown, light grey, then the bright ones.
    const int fgSgr[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
    // PC numbers and SGR numbers swap the red and blue bits, so 1 is 34 and 4 is 31. A background
    // is the foreground code plus 10: for pc 1 on 14 the bytes are ESC [34;103m and the x. As pc
    // and 15 - pc are never equal, swapped colours would be noticed.
    for (int pc = 0; pc < 16; ++pc) {
        TextScreen s;
        s.setColours(pc, 15 - pc);
        s.write("x");
        TerminalRenderer r;
        const std::string want =
            "\x1b[" + std::to_string(fgSgr[pc]) + ";" + std::to_string(fgSgr[15 - pc] + 10) + "mx";
        EXPECT_NE(r.update(s).find(want), std::string::npos) << "PC colour " << pc;
    }
}

TEST(TerminalRenderer, SmallTerminalGetsAMessageThenTheScreenInFull) {
    TextScreen s;
    s.setColours(0, 7);
    s.clearScreen();
    s.write("the talk screen");
    TerminalRenderer r;
    r.resize(24, 79);
    VtScreen vt(24, 79);
    vt.feed(r.update(s));
    ASSERT_TRUE(vt.errors().empty());
    std::string shown;
    // Trims each row and joins the rest with single blanks, so the check depends neither on where
    // the message breaks nor on its margins. A blank row trims to nothing: the first erase empties
    // it, and npos + 1 wraps to 0 in the second.
    for (int row = 1; row <= vt.rows(); ++row) {
        std::string t = vt.rowText(row);
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        if (!t.empty()) shown += (shown.empty() ? "" : " ") + t;
    }
    EXPECT_EQ(shown,
              "VOXLINE needs a terminal of at least 80 columns and 25 rows. This one has 79 x 24. "
              "Please make it larger.");
    EXPECT_FALSE(vt.cursorVisible());
    s.write("!");
    // The "!" is held back, not lost: after the resize below, expectShows wants it on the screen
    // with the rest.
    EXPECT_EQ(r.update(s), "") << "the message stands until the size changes";

    // Both sides must learn the new size before the update, or the renderer would place cells for
    // a terminal of another shape.
    r.resize(25, 80);
    vt.resize(25, 80);
    vt.feed(r.update(s));
    expectShows(vt, s);

    TerminalRenderer tiny;  // too small even for the message: it is cut, nothing breaks
    tiny.resize(3, 12);
    VtScreen vtTiny(3, 12);
    vtTiny.feed(tiny.update(s));
    EXPECT_TRUE(vtTiny.errors().empty());
    EXPECT_NE(vtTiny.rowText(1).find("VOXLINE"), std::string::npos);
}

// The message wraps at blanks, and a size or a count with its unit stays on one row.
TEST(TerminalRenderer, TheTooSmallMessageKeepsEachSizeOnOneRow) {
    TextScreen s;
    for (int width = 20; width < 80; ++width) {
        TerminalRenderer r;
        r.resize(24, width);
        VtScreen vt(24, width);
        vt.feed(r.update(s));
        // The newline between rows keeps a phrase split over two rows from matching.
        std::string rows;
        for (int row = 1; row <= vt.rows(); ++row) rows += vt.rowText(row) + "\n";
        for (const std::string& whole :
             {std::to_string(width) + " x 24.", std::string("80 columns"), std::string("25 rows")})
            EXPECT_NE(rows.find(whole), std::string::npos) << width << ":\n" << rows;
    }
}

TEST(TerminalRenderer, InvalidateDrawsEverythingAgain) {
    std::mt19937 rng(7);
    TextScreen s;
    scramble(s, rng, 3000);
    s.setBorder(5);
    TerminalRenderer r;
    r.resize(28, 90);
    VtScreen first(28, 90);
    first.feed(r.update(s));
    r.invalidate();
    // For an unchanged model update() normally returns nothing, which would leave this new
    // terminal blank. After invalidate() it may rely on nothing sent before: not the cells, the
    // border, the colours in force or the cursor's place.
    VtScreen fresh(28, 90);  // a terminal that lost what it showed
    fresh.feed(r.update(s));
    expectShows(fresh, s);
}

}  // namespace
}  // namespace voxline::terminal
