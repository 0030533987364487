// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/memo.hpp"

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "editing/line_editor.hpp"
#include "editing/line_speaking.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

std::string memoForm(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text + " ";
}

namespace {
void clearTextArea(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(1, 15);
    scr.clearWindow();
}
}  // namespace

void saveMemo(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    clearTextArea(s);
    waitKeyRelease(s);
    s.memo.memoSaveRequest = 1;
    s.memo.memoShown = 0;
    t.cursorRow = t.cursorColumn = 1;
    t.lineHasText = 1;
    t.newLinePending = 1;
    // The line end adds no word for a save; it keeps the line as the memo.
    t.demoWait = demoWaitFor(t.talkLine.size());
    s.settings.memoDisplayText = memoForm(t.displayLine);
    s.settings.memoSpokenText = memoForm(t.talkLine);
    s.memo.memoSaveRequest = 0;
    s.settings.memoStored = 1;
    t.sentenceMark.clear();
    drawMemoSavedBar(s);
    dropWord(t);  // the word being typed is not part of the memo
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(1, 15);
    scr.locate(1, 1);
    scr.showCursor(true);
}

void showMemo(Session& s, bool clearArea) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    Settings& st = s.settings;
    if (clearArea) {
        clearTextArea(s);
        dropWord(t);  // the word being typed went with the text area
    }
    drawMemoBar(s);
    st.memoStored = 0;
    t.lineHasText = 1;
    t.helpContext = 0;
    s.memo.memoShown = 1;
    scr.setWindow(1, 15);
    if (t.macroListShown == 1) {
        st.memoDisplayText = t.displayLine;
        st.memoSpokenText = t.talkLine;
    }
    scr.locate(1, 1);
    scr.showCursor(true);
    scr.write(s.shift.capitalsOn == 1 ? toUpper(st.memoDisplayText) : st.memoDisplayText);
    if (scr.wrapPending()) scr.lineEnd();  // a memo that fills its last row: typing goes on below
    t.talkLine = st.memoSpokenText;
    t.displayLine = st.memoDisplayText;
    t.finishedWords.clear();  // the memo came whole: its words are not those of the typed line
    waitKeyRelease(s);
}

void deleteMemo(Session& s) {
    TalkState& t = s.talk;
    s.settings.memoSpokenText.clear();
    s.settings.memoDisplayText.clear();
    s.settings.memoStored = 0;
    t.talkLine.clear();
    t.displayLine.clear();
    t.finishedWords.clear();
    dropWord(t);  // the word being typed goes with the text area
    t.cursorRow = t.cursorColumn = 1;
    t.savedRow = t.savedColumn = 1;
    s.memo.memoShown = 0;
    // A recall list goes with the word it was shown for, so that the talk screen's entry draws
    // the instant-talk list over its rows again.
    t.macroListShown = 0;
    clearTextArea(s);
}

namespace {
// HOME saves the line when it holds something, and does nothing without a sound otherwise.
void saveLineIfAny(Session& s) {
    if (s.talk.talkLine.empty()) {
        waitKeyRelease(s);
        return;
    }
    saveMemo(s);
}
void retrieve(Session& s) {
    showMemo(s);
}
void keepBar(Session&) {}  // the bar drawn when the memo was retrieved stays

Entry clearOrDelete(Session& s) {
    deleteMemo(s);
    return Entry::EnterTalkScreen;
}
// A stored memo can only be deleted while it is shown.
Entry refuseDelete(Session& s) {
    s.io.speaker.beep();
    waitKeyRelease(s);
    return Entry::TalkLoop;
}

struct MemoRow {
    void (*bar)(Session&);
    void (*home)(Session&);
    Entry (*del)(Session&);
};
// The three memo states: no memo, memo stored, memo shown.
const MemoRow memoTable[] = {
    {drawSaveMemoBar, saveLineIfAny, clearOrDelete},
    {drawMemoSavedBar, retrieve, refuseDelete},
    {keepBar, saveLineIfAny, clearOrDelete},
};

const MemoRow& memoRow(const Session& s) {
    if (s.settings.memoStored == 1) return memoTable[1];
    return s.memo.memoShown == 1 ? memoTable[2] : memoTable[0];
}
}  // namespace

void drawMemoStateBar(Session& s) {
    memoRow(s).bar(s);
}

void homeKey(Session& s) {
    s.talk.speakNow = 0;
    s.talk.helpContext = 3;
    memoRow(s).home(s);
}

Entry delKey(Session& s) {
    s.talk.helpContext = 0;
    return memoRow(s).del(s);
}

}  // namespace voxline
