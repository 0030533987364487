// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/recall_list.hpp"

#include <algorithm>
#include <vector>

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "talk_view/instant_talk_list.hpp"

namespace voxline {

namespace {
constexpr int lastListRow = 23;
}

void showRecallList(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    const int top = std::min(t.savedRow + 1, lastListRow);
    scr.setWindow(top, lastListRow);
    scr.clearWindow();
    scr.locate(top, t.savedColumn);
    scr.showCursor(false);
    t.macroListShown = 1;

    // Only a word of exactly one letter lists anything.
    const std::string word = toUpper(t.currentWord);
    std::vector<std::size_t> hits;
    if (word.size() == 1)
        for (std::size_t i = 0; i < s.macros.size(); ++i)
            if (!s.macros[i].macroKey.empty() && s.macros[i].macroKey[0] == word[0])
                hits.push_back(i);
    // The window scrolls and keeps the last entries. Each entry ends with a line end and so
    // takes a row at least: entries before the last window-full would scroll out whole, and are
    // not drawn at all.
    const std::size_t rows = static_cast<std::size_t>(lastListRow - top + 1);
    const std::size_t first = hits.size() > rows ? hits.size() - rows : 0;
    for (std::size_t k = first; k < hits.size(); ++k) {
        const Macro& m = s.macros[hits[k]];
        scr.locate(scr.cursorRow(), t.savedColumn - 1);  // the key stands under the letter
        scr.write(toLower(m.macroKey));
        scr.locate(scr.cursorRow(), t.savedColumn + 6);
        scr.write(toLower(m.phrase));
        scr.lineEnd();
    }
    scr.setWindow(t.savedRow, lastListRow);
    scr.locate(t.savedRow, t.savedColumn);
    t.currentWord = toLower(t.currentWord);
}

void closeRecallList(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    drawInstantTalkList(s);
    scr.setColours(s.colours.textColour, s.colours.backColour);
    t.cursorRow = std::min(t.cursorRow, 15);
    t.macroMenuUsed = 0;
    scr.setWindow(t.cursorRow, 15);
    scr.locate(t.cursorRow, t.cursorColumn);
    scr.showCursor(!s.demoMode);
    t.macroListShown = 0;
}

void clearListRowsBelow(Session& s, int row) {
    TextScreen& scr = s.io.screen;
    if (row >= lastListRow) return;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(row + 1, lastListRow);
    scr.clearWindow();
}

void dropRecallList(Session& s) {
    if (s.talk.macroListShown == 0) return;
    clearListRowsBelow(s, s.talk.cursorRow);
    s.talk.macroListShown = 0;
}

void removeRecallList(Session& s) {
    clearListRowsBelow(s, s.talk.cursorRow);
    closeRecallList(s);
}

RecallOutcome toggleRecallList(Session& s, Trap trap) {
    tones::keyClick(s);
    s.io.keyboard.setTrapOn(trap, false);
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (t.currentWord.empty()) {
        s.io.speaker.beep();
        waitKeyRelease(s);
        return RecallOutcome::NextPass;
    }
    t.helpContext = 3;
    // The list hangs from where the cursor stands now, just after the typed letter.
    t.cursorRow = scr.cursorRow();
    t.cursorColumn = scr.cursorColumn();
    if (t.cursorRow >= 14) return RecallOutcome::CarryOn;  // no rows below for a list
    t.savedRow = t.cursorRow;
    t.savedColumn = t.cursorColumn;
    if (t.cursorColumn <= 1) return RecallOutcome::NextPass;
    if (t.wordListShown == 1) return RecallOutcome::NextPass;
    if (t.macroListShown == 0) {
        showRecallList(s);
        return RecallOutcome::EnterTalkScreen;
    }
    removeRecallList(s);
    return RecallOutcome::NextPass;
}

}  // namespace voxline
