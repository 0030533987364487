// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/word_list.hpp"

#include "core/key_reading.hpp"
#include "core/menu_frame.hpp"
#include "core/talk_line.hpp"
#include "core/text_case.hpp"
#include "talk_view/covered_line.hpp"
#include "talk_view/recall_list.hpp"

namespace voxline {

namespace {
constexpr int phoneticColumn = 17;
}

TrapResult toggleWordList(Session& s) {
    TalkState& t = s.talk;
    s.io.keyboard.setTrapOn(Trap::Ctrl, false);
    if (s.memo.memoShown == 1) {
        s.io.speaker.beep();
        return {};
    }
    tones::keyClick(s);
    t.helpContext = 2;
    if (t.macroListShown != 0) return {};
    if (t.currentWord.empty() && t.wordListShown == 0) {
        s.io.speaker.beep();
        waitKeyRelease(s);
        return {TrapOutcome::NextPass, Entry::TalkLoop};
    }
    if (t.wordListShown == 1) {
        clearTalkArea(s);
        return {TrapOutcome::NextPass, Entry::TalkLoop};
    }
    t.cursorRow = s.io.screen.cursorRow();  // where the cursor stands now, after the letter
    if (t.currentWord.size() == 1 && t.cursorRow <= 14) {
        showWordList(s);
        return {TrapOutcome::NextPass, Entry::TalkLoop};
    }
    return {};  // two or more letters typed, or no room below the cursor
}

void showWordList(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    keepCoveredLine(s, scr.cursorRow(), scr.cursorColumn());
    scr.setWindow(1, 23);
    scr.clearWindow();
    scr.locate(1, 1);
    scr.showCursor(false);
    const std::string letter = toUpper(t.currentWord);
    scr.write(letter);
    scr.lineEnd();
    for (const ExceptionWord& w : s.words) {
        if (w.word.empty() || w.word.substr(0, 1) != letter) continue;
        // Each entry keeps to its row: a word of 17 characters or more is partly overwritten by
        // its phonetic spelling, and what does not fit by column 80 is not shown.
        const int row = scr.cursorRow();
        writeInRow(scr, toLower(w.word));
        scr.locate(row, phoneticColumn);
        writeInRow(scr, w.phoneticSpelling);
        scr.lineEnd();
    }
    waitKeyRelease(s);
    s.io.keyboard.setTrapOn(Trap::Ctrl, false);
    t.cursorRow = t.cursorColumn = 1;
    scr.setWindow(1, 14);
    scr.locate(1, 1);
    t.wordListShown = 1;
    t.currentWord.clear();
}

void clearTalkArea(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(1, 23);
    scr.clearWindow();
    scr.setWindow(1, 14);
    scr.locate(1, 2);
    closeRecallList(s);  // the instant-talk list again and the talk window back
    t.wordListShown = 0;
    scr.setWindow(1, 15);
    scr.locate(1, 1);
    // The list covered the line: it comes back where it was, word and cursor with it.
    if (giveBackCoveredLine(s)) {
        scr.showCursor(true);
        return;
    }
    scr.showCursor(false);
}

void escapeWordList(Session& s) {
    TalkState& t = s.talk;
    t.helpContext = 0;
    t.cursorRow = t.cursorColumn = 1;
    forgetLine(t);  // the memo keeps only what is shown from here on
    clearTalkArea(s);
}

}  // namespace voxline
