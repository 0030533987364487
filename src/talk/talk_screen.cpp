// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/talk_screen.hpp"

#include "core/key_reading.hpp"
#include "core/row25_notice.hpp"
#include "talk/memo.hpp"
#include "talk_view/covered_line.hpp"
#include "talk_view/instant_talk_list.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

namespace {
Entry finishEntry(Session& s) {
    // A recall list on display reaches down to row 23, so drawing the instant-talk list would
    // overwrite it.
    if (s.talk.macroListShown == 0) drawInstantTalkList(s);
    return resumeTalkScreenBelowLists(s);
}
}  // namespace

void showLateNotice(Session& s) {
    // A note already on row 25 is read first: the next waits for the key that takes it away.
    // The notes come in their order, one still to come holding back those after it, so that the
    // voice's, which lines may wait on, is never hidden behind the sound device's.
    while (!s.lateNotices.empty() && !s.row25Notice) {
        std::optional<std::string> note = s.lateNotices.front()();
        if (!note) return;
        s.lateNotices.erase(s.lateNotices.begin());
        if (!note->empty()) showRow25Notice(s, *note);
    }
}

Entry resumeTalkScreenBelowLists(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    drawMemoStateBar(s);
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setBorder(s.colours.borderColour);
    scr.setWindow(1, 15);
    if (t.wordListShown == 1) scr.clearWindow();
    t.wordListShown = 0;
    giveBackCoveredLine(s);  // the line a screen covered comes back where it was
    scr.locate(t.savedRow, t.savedColumn);
    scr.showCursor(true);
    if (!s.startupNotice.empty()) {
        showRow25Notice(s, s.startupNotice);
        s.startupNotice.clear();
    }
    showLateNotice(s);
    waitKeyRelease(s);
    return Entry::TalkLoop;
}

Entry enterTalkScreen(Session& s) {
    deriveBeepFlag(s);
    applyColourScheme(s.settings.colourScheme, s.colours);
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setBorder(s.colours.borderColour);
    scr.setWindow(1, TextScreen::rows);
    drawStatusLine(s);
    scr.setColours(s.colours.textColour, s.colours.backColour);
    return finishEntry(s);
}

Entry resumeTalkScreen(Session& s) {
    return finishEntry(s);
}

}  // namespace voxline
