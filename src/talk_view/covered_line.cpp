// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/covered_line.hpp"

#include <algorithm>

namespace voxline {

namespace {
constexpr int lastTalkRow = 15;
}

void keepCoveredLine(Session& s, int row, int column) {
    TalkState& t = s.talk;
    if (t.covered) return;
    const TextScreen& scr = s.io.screen;
    CoveredLine kept;
    // A row of 17 is kept as 15 and a row of 0 as 1, so at least one row is copied and the redraw
    // stays inside the talk window.
    kept.row = std::clamp(row, 1, lastTalkRow);
    kept.column = std::clamp(column, 1, TextScreen::columns);
    kept.word = t.currentWord;
    for (int r = 1; r <= kept.row; ++r) kept.rows.push_back(scr.rowText(r));
    t.covered = std::move(kept);
}

bool giveBackCoveredLine(Session& s) {
    TalkState& t = s.talk;
    if (!t.covered) return false;
    const CoveredLine kept = std::move(*t.covered);
    t.covered.reset();
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(1, lastTalkRow);
    for (std::size_t i = 0; i < kept.rows.size(); ++i) {
        // Index 0 holds row 1; locating every row makes its place independent of where the last
        // write left the cursor.
        scr.locate(static_cast<int>(i) + 1, 1);
        scr.write(kept.rows[i]);
    }
    t.currentWord = kept.word;
    t.wordListShown = 0;
    // The saved pair must change too: resumeTalkScreenBelowLists places the cursor from it right
    // after this call.
    t.cursorRow = t.savedRow = kept.row;
    t.cursorColumn = t.savedColumn = kept.column;
    scr.locate(kept.row, kept.column);
    return true;
}

}  // namespace voxline
