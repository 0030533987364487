// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/instant_talk_list.hpp"

#include <algorithm>
#include <string>

#include "core/text_case.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

void writeWithinRow(TextScreen& scr, std::string_view text) {
    const int room = TextScreen::columns + 1 - scr.cursorColumn();
    if (scr.wrapPending() || room <= 0) return;
    scr.write(text.substr(0, static_cast<std::size_t>(room)));
}

namespace {
bool isInstantKeyName(const std::string& k) {
    return k.size() == 2 && k[0] == 'F' && k[1] >= '2' && k[1] <= '8';
}
}  // namespace

std::pair<int, int> instantLinePlace(const MacroList& macros, const std::string& keyName) {
    int row = 17, column = 1;
    for (const Macro& m : macros) {
        const std::string& k = m.macroKey;
        if (!isInstantKeyName(k)) continue;
        if (k == keyName) return {row, std::min(column + 5, TextScreen::columns)};
        column = std::min(column + 5 + static_cast<int>(m.phrase.size()), TextScreen::columns);
        if (k != "F8") {
            row += 1;
            column = 1;
        }
        if (row > 23) break;  // lines the list scrolled away
    }
    return {keyName.size() == 2 ? keyName[1] - '0' + 15 : 17, 6};
}

void drawInstantTalkList(Session& s) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    scr.setWindow(16, 23);
    scr.setColours(c.listColour, c.backColour);
    scr.clearWindow();
    scr.locate(16, 1);
    scr.showCursor(false);
    scr.write(std::string(TextScreen::columns, '\xCD'));
    scr.lineEnd();
    scr.locate(16, 3);
    scr.write(" Instant Talk Keys ");
    scr.lineEnd();
    scr.locate(16, 62);
    scr.write(" VOXLINE Ver 2.0 ");
    scr.lineEnd();
    drawStatusLine(s);
    s.talk.macroMenuUsed = 0;
    scr.setColours(c.listColour, c.backColour);
    // Each line keeps to its row, and line ends scroll below the separator only, so that a long
    // phrase or a key stored twice cannot push the separator off its row.
    scr.setWindow(17, 23);
    scr.locate(17, 1);
    for (const Macro& m : s.macros) {
        const std::string& k = m.macroKey;
        if (!isInstantKeyName(k)) continue;
        writeWithinRow(scr, toLower(k) + " - " + m.phrase);
        // Row 23 is the last row of the area: the F8 line ends without a line end.
        if (k != "F8") scr.lineEnd();
    }
    scr.setWindow(16, 23);
}

}  // namespace voxline
