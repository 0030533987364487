// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/status_line.hpp"

#include <string>

namespace voxline {

namespace {
// Paints the two bottom rows: row 25 gets a fixed run of key names, and the three memo bars share
// one helper that lays a caption over row 24.
const std::string doubleLine(TextScreen::columns, '\xCD');

void drawBar(Session& s, int captionColumn, const char* caption) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    // This window, the hidden cursor and the caption's colours are still set on return.
    scr.setWindow(24, 24);
    scr.locate(24, 1);
    scr.showCursor(false);
    scr.setColours(c.listColour, c.backColour);
    // Filling the whole row first wipes what a longer caption left beside a shorter one.
    scr.write(doubleLine);
    scr.locate(24, captionColumn);
    scr.setColours(c.statusForeColour, c.statusBackColour);
    scr.write(caption);
}
}  // namespace

void drawStatusLine(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.locate(25, 1);
    scr.setColours(s.colours.statusForeColour, s.colours.statusBackColour);
    for (const char* part : {"<Esc>-Clr ", "<Shift>", "-ViewMac ", "<Alt>-Mac ", "<Ctrl>-ViewWrd ",
                             "<Tab>-Wrd ", "<F1>-Hlp ", "<F10>-Quit"})
        scr.write(part);
}

void drawSaveMemoBar(Session& s) {
    // Eighteen characters from column 61 end at column 78.
    drawBar(s, 61, " <HOME>-Save memo ");
}

void drawMemoSavedBar(Session& s) {
    drawBar(s, 50, " Memo saved <HOME>-Retrieve ");
}

void drawMemoBar(Session& s) {
    drawBar(s, 39, " Memo - <HOME>-Save/Return  <DEL>-Delete");
    s.io.screen.setColours(s.colours.textColour, s.colours.backColour);
}

}  // namespace voxline
