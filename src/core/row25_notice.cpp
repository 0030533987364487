// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/row25_notice.hpp"

namespace voxline {

// Overwrites the whole of row 25 in the status colours: the note is cut or padded with blanks to
// the screen's width, so nothing of the earlier text stays visible beside it.
void showRow25Notice(Session& s, const std::string& note) {
    TextScreen& scr = s.io.screen;
    // Read before locate and setColours below change them.
    const int row = scr.cursorRow(), col = scr.cursorColumn();
    const int fg = scr.foreground(), bg = scr.background();
    const bool shown = scr.cursorVisible();
    std::string line = note.substr(0, TextScreen::columns);
    line.resize(TextScreen::columns, ' ');
    scr.locate(25, 1);
    scr.setColours(s.colours.statusForeColour, s.colours.statusBackColour);
    scr.write(line);
    scr.setColours(fg, bg);
    scr.locate(row, col);
    scr.showCursor(shown);
    s.row25Notice = true;
}

}  // namespace voxline
