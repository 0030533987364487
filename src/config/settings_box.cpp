// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/settings_box.hpp"

namespace voxline {

namespace {

// Bytes of the PC character set, one per screen column. They are written as escapes because the
// same signs in UTF-8 source would take several bytes each and break the widths.
constexpr char doubleBar = '\xCD';    // ═
constexpr char topTee = '\xD1';       // ╤
constexpr char bottomTee = '\xCF';    // ╧
constexpr char verticalBar = '\xB3';  // │

// Only lengthens: a text already wider than the column is returned uncut.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// 14, 22, 15 and 26 double bars with a tee between each: the columns of the box.
std::string border(char tee) {
    // The widths and three tees add up to 80 columns, with tees at 15, 38 and 54 when the box
    // starts in column 1.
    return std::string(14, doubleBar) + tee + std::string(22, doubleBar) + tee +
           std::string(15, doubleBar) + tee + std::string(26, doubleBar);
}

void put(TextScreen& scr, int row, int column, const std::string& text) {
    scr.locate(row, column);
    scr.write(text);
}

}  // namespace

void drawSettingsBox(TextScreen& scr, int anchorRow, int anchorColumn, const SettingsBoxTexts& t) {
    constexpr int topRow = 15, bottomRow = 24;
    // The anchor is the column of the first title, two to the right of the box's edge: anchor 3
    // gives edge 1.
    const int edge = anchorColumn - 2;
    scr.showCursor(false);
    put(scr, topRow, edge, border(topTee));
    // The titles overwrite parts of the border, so they come after it.
    put(scr, topRow, anchorColumn, " Selection ");
    put(scr, topRow, anchorColumn + 15, " Press Key in < > ");
    put(scr, topRow, anchorColumn + 39, " Setting ");

    const std::string port =
        t.com + "," + t.baud + "," + t.parity + "," + t.dataBits + "," + t.stopBits;
    struct Row {
        const char* label;
        const char* option;
        std::size_t optionWidth;
        std::string value;
    };
    // The wide option padding also wipes the old value. The port row pads less and carries its own
    // trailing blanks instead.
    const Row rows[] = {{" Feedback", "<S>ilent  <B>eep", 43, t.feedback},
                        {" Macro Menu", "<Q>uiet  <V>ocal", 43, t.macroMenu},
                        {" Hand", "<L>eft  <R>ight", 43, t.hand},
                        {" Typomatic", "<O>ff o<N>", 43, t.typomatic},
                        {" Screen", "<F5> - White on Blk.", 43, t.whiteOnBlackMark},
                        {"", "<F6> - Blk. on White", 43, t.blackOnWhiteMark},
                        {"", "<F7> - Color", 43, t.colorMark},
                        {" Set Port", "<F2>", 24, port + std::string(29, ' ')}};
    // Eight rows fill 16 to 23; a ninth would land on the bottom border.
    int row = topRow + 1;
    for (const Row& r : rows) {
        put(scr, row, edge, padded(r.label, 16));
        put(scr, row, anchorColumn + 14, padded(r.option, r.optionWidth));
        put(scr, row, anchorColumn + 37, r.value);
        // With anchor 3 this blanks columns 56 to 80, where the configuration screen writes its
        // counts and voice lines, so those must be drawn after the box.
        put(scr, row, anchorColumn + 53, std::string(25, ' '));
        ++row;
    }
    put(scr, bottomRow, edge, border(bottomTee));
    // Drawn last, since the padding above runs over the bar columns. The anchor row moves only
    // these bars.
    for (int r = anchorRow + 1; r <= anchorRow + 8; ++r)
        for (int offset : {12, 35, 51})
            put(scr, r, anchorColumn + offset, std::string(1, verticalBar));
}

}  // namespace voxline
