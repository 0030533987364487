/*
 * Repaints the lower window from the session's macros in list order, so a missing key leaves no
 * gap and the next one moves up.
 */
#include "macros/instant_talk_list.hpp"

#include <string>

#include "app/text_case.hpp"
#include "talk/status_line.hpp"

namespace voxline {

void drawInstantTalkList(Session& s) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    scr.setWindow(16, 23);
    scr.setColours(c.listColour, c.backColour);
    scr.clearWindow();
    scr.locate(16, 1);
    scr.showCursor(false);
    // Drawn first, since both titles overwrite parts of this row.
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
    // Set again in case drawStatusLine left other colours.
    scr.setColours(c.listColour, c.backColour);
    scr.locate(17, 1);
    for (const Macro& m : s.macros) {
        const std::string& k = m.macroKey;
        // Keys match in capitals only: "F2" passes, while "F1", "F9" and "F10" are skipped.
        if (k.size() != 2 || k[0] != 'F' || k[1] < '2' || k[1] > '8') continue;
        scr.write(toLower(k) + " - " + m.phrase);
        // Row 23 is the last row of the area: the F8 line ends without a line end.
        if (k != "F8") scr.lineEnd();
    }
}

}  // namespace voxline
