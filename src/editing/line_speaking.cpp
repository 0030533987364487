// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/line_speaking.hpp"

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "speech/utterance.hpp"
#include "talk_view/recall_list.hpp"
#include "talk_view/suggestion_bar.hpp"

namespace voxline {

// Ends a talk line by voice or, in the demonstration mode, by display. By voice the text goes to
// sendUtterance; in the demonstration it is written in capitals and held for t.demoWait seconds or
// until a key comes. Both ways close a macro list that is shown, wait for the keys to be released
// and clear talk rows that the next line needs. The display time grows in steps: 69 characters
// give 3 seconds, 70 give 6, 140 give 9.
int demoWaitFor(std::size_t n) {
    return n < 70 ? 3 : (n < 140 ? 6 : 9);
}

void speakTalkLine(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    if (t.lineHasText == 1) scr.lineEnd();
    if (!s.demoMode) {
        sendUtterance(s, t.talkLine);
        scr.showCursor(false);
        if (t.macroListShown == 1) {
            t.cursorRow = std::min(t.cursorRow + 1, 15);
            t.cursorColumn = 1;
            closeRecallList(s);
            scr.showCursor(false);
        }
        if (t.cursorRow == 15) {
            scr.setWindow(15, 15);
            scr.clearWindow();
        }
        waitKeyRelease(s);
        return;
    }
    // While the line is on show no word can be taken into it: the bar goes blank until the next
    // line's suggestions come.
    Prediction& p = s.prediction;
    if (p.on && !p.shown.empty()) {
        p.shown.clear();
        p.shownFor = Prediction::blanked;
        drawSuggestions(s, p.shown);
    }
    std::string shown = t.talkLine;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    scr.write("< " + toUpper(shown) + " >");
    // No lineEnd was made for a line without text, so the row counts one back and the clearing
    // below, from cursorRow + 1, starts on the row it had: 8 becomes 7, and rows 8 to 15 are
    // cleared.
    if (t.lineHasText == 0) t.cursorRow -= 1;
    scr.showCursor(false);
    if (t.macroListShown == 1) {
        const int row = scr.cursorRow(), column = scr.cursorColumn();
        closeRecallList(s);
        scr.locate(row, column);  // the display stays where it was written
        scr.showCursor(false);
    }
    waitSecondsOrKey(s, t.demoWait);
    waitKeyRelease(s);
    if (t.cursorRow >= 15) {
        scr.setWindow(15, 15);
        scr.clearWindow();
    } else {
        scr.setWindow(std::max(t.cursorRow + 1, 1), 15);
        scr.clearWindow();
    }
    scr.showCursor(true);
}

}  // namespace voxline
