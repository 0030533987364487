// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/line_editor.hpp"

#include <algorithm>

#include "core/key_reading.hpp"
#include "core/talk_line.hpp"
#include "core/text_case.hpp"
#include "editing/finish_word.hpp"
#include "speech/digit_word.hpp"
#include "talk_view/recall_list.hpp"

namespace voxline {

void dropWord(TalkState& t) {
    t.currentWord.clear();
}

void stepOverBlank(TextScreen& scr) {
    // After a glyph at column 80 the cursor already stands past it; the blank comes on the
    // next row.
    if (!scr.wrapPending()) scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
}

void nextTalkRow(Session& s) {
    TextScreen& scr = s.io.screen;
    if (scr.cursorRow() >= 15) {
        scr.locate(15, scr.cursorColumn());
        scr.lineEnd();
    } else {
        scr.locate(scr.cursorRow() + 1, 1);
    }
}

namespace {
bool isMark(const std::string& k) {
    return k == "." || k == "?" || k == "!";
}

// Moves the word, as the screen shows it, from its row to the start of the next one. The
// columns it took are blanked; nothing before the word is touched.
void wrapWord(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    const int row = scr.cursorRow();
    const int end = scr.cursorColumn() + (scr.wrapPending() ? 1 : 0);  // one past the word
    const int start = std::clamp(t.wordStartColumn, 1, end);
    std::string shown;
    for (int c = start; c < end; ++c) shown.push_back(static_cast<char>(scr.cell(row, c).ch));
    const int n = end - start;
    scr.locate(row, start);
    scr.write(std::string(static_cast<std::size_t>(n), ' '));
    if (t.macroListShown == 1 && row <= 15) clearListRowsBelow(s, row);
    scr.setWindow(std::min(row, 15), 15);
    scr.locate(std::min(row, 15), TextScreen::columns);
    scr.lineEnd();
    // One blank marker for each column the word leaves blank at the end of its old row, so that
    // the line texts keep the row layout.
    t.padCount = TextScreen::columns + 1 - start;
    t.cursorRow = scr.cursorRow();
    scr.write(shown);
    // The talk cursor keeps its place in the word: after a sentence mark it stands on the
    // blank that follows the mark.
    t.cursorColumn = t.cursorColumn - start + 1;
    t.wordStartRow = t.cursorRow;
    t.wordStartColumn = 1;
}
}  // namespace

void addKeyToWord(Session& s, std::string key, bool keepsCapital) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (key.empty()) return;
    const unsigned char k0 = static_cast<unsigned char>(key[0]);
    if (k0 >= 33) t.lineHasText = 1;
    if (t.cursorColumn == 1) t.capitaliseNext = 1;
    if (t.newLinePending == 1 && t.lineHasText == 1 && s.memo.memoShown == 0) {
        t.talkLine.clear();
        t.displayLine.clear();
        t.finishedWords.clear();
    }
    if (t.capitaliseNext == 1 && k0 > '@') {
        // The glyph just shown is left of the cursor, or under it after column 80.
        scr.locate(scr.cursorRow(), scr.cursorColumn() - (scr.wrapPending() ? 0 : 1));
        scr.write(toUpper(key));
        t.firstCapital = 1;
        t.capitaliseNext = 0;
    } else if (t.capitaliseNext == 1 && k0 >= 33 && !isMark(key) && !keepsCapital) {
        // A digit or a sign begins the word: the capital goes with it ("1st", not "1St").
        t.capitaliseNext = 0;
    }
    t.newLinePending = 0;
    // A word that already begins its row gains nothing by moving: it runs on over the rows. An
    // end key with nothing typed before it has nothing to move.
    const bool canMove = t.wordStartRow == scr.cursorRow() && t.wordStartColumn > 1 &&
                         !(t.currentWord.empty() && key[0] == '\0');
    if (t.cursorColumn >= 70 && canMove) wrapWord(s);
    t.currentWord += key;
    t.macroPrefill = toLower(t.currentWord);
    if (isMark(std::string(1, t.currentWord.back()))) {
        finishWord(s);
        return;
    }
    if (key[0] == '\0') {
        finishWord(s);
        return;
    }
    waitKeyRelease(s);
}

void closeLineKeepingTexts(Session& s) {
    TalkState& t = s.talk;
    dropWord(t);
    t.sentenceMark.clear();
    t.speakNow = t.padCount = t.wordMatched = t.pluralNote = t.markTyped = 0;
    t.firstCapital = t.trailingBlank = 0;
    t.matchedMacro = t.matchedWord = -1;
    t.macroListShown = t.wordListShown = 0;
    if (!t.talkLine.empty()) {
        t.newLinePending = 1;
        t.lineHasText = 0;
    }
    s.shift.shiftNext = 0;
    s.shift.capitalsOn = s.shift.capsLockOn;
}

namespace {

void refuseBackspace(Session& s) {
    s.io.speaker.beep();
    waitKeyRelease(s);
}

// The words of a phrase before its last, as they are to be heard: the phrase's own spoken words
// where they stand word for word with the shown ones, so that a respelling stays heard; else the
// shown words by the number rules. Both texts come without the blank that ended the phrase.
std::string spokenBefore(const std::string& shownBefore, const std::string& shown,
                         const std::string& spoken) {
    const std::size_t cut = spoken.rfind(' ');
    if (cut != std::string::npos && std::count(shown.begin(), shown.end(), ' ') ==
                                        std::count(spoken.begin(), spoken.end(), ' '))
        return spoken.substr(0, cut + 1);
    std::string out, word;
    for (char c : shownBefore) {
        if (c != ' ') {
            word.push_back(c);
            continue;
        }
        out += spokenDigitWord(word) + " ";
        word.clear();
    }
    return out;
}

// The first BACKSPACE into a finished word: the word comes back as it is shown, its spoken piece
// goes, and its end works it out again. Of a phrase, the words before the last stay.
void takeBackWord(TalkState& t, int row, int column) {
    const FinishedWord w = t.finishedWords.back();
    t.finishedWords.pop_back();
    std::string shown = t.displayLine.substr(w.displayFrom);
    std::string spoken = t.talkLine.substr(w.talkFrom);
    t.talkLine.resize(w.talkFrom);
    t.displayLine.resize(w.displayFrom);
    shown.pop_back();  // the blank after the word, or a lone mark, goes from the screen
    if (!spoken.empty()) spoken.pop_back();
    const std::size_t cut = shown.rfind(' ');
    if (cut != std::string::npos) {
        const std::string before = shown.substr(0, cut + 1);
        t.talkLine += spokenBefore(before, shown, spoken);
        t.displayLine += before;
        t.finishedWords.push_back(
            {w.talkFrom, w.displayFrom, t.talkLine.size(), t.displayLine.size()});
        shown.erase(0, cut + 1);
    }
    t.currentWord = shown;
    t.macroPrefill = toLower(shown);
    // The word stands in the cells before the cursor, over the end of the row above where it
    // ran on; a start scrolled off the top counts as row 1, column 1.
    const int start =
        std::max(0, (row - 1) * TextScreen::columns + column - 1 - static_cast<int>(shown.size()));
    t.wordStartRow = start / TextScreen::columns + 1;
    t.wordStartColumn = start % TextScreen::columns + 1;
}

bool endsWithFinishedWord(const TalkState& t) {
    return !t.finishedWords.empty() && t.finishedWords.back().talkTo == t.talkLine.size() &&
           t.finishedWords.back().displayTo == t.displayLine.size();
}

// The line texts hold nothing after the last finished word but blanks typed between words,
// which are in the spoken line only.
bool endsWithExtraBlank(const TalkState& t) {
    const std::size_t wordEnd = t.finishedWords.empty() ? 0 : t.finishedWords.back().talkTo;
    const std::size_t shownEnd = t.finishedWords.empty() ? 0 : t.finishedWords.back().displayTo;
    return t.talkLine.size() > wordEnd && t.talkLine.back() == '\0' &&
           t.displayLine.size() == shownEnd;
}

// Text that came whole, as a memo does, holds no words to take back. Where it is spoken as it is
// written, its last character is plain text in both line texts and goes from both; where it is
// not (a number, a corrected word), no character of the one stands for one of the other.
bool endsWithPlainCharacter(const TalkState& t, char onScreen) {
    const std::size_t talkFrom = t.finishedWords.empty() ? 0 : t.finishedWords.back().talkTo;
    const std::size_t shownFrom = t.finishedWords.empty() ? 0 : t.finishedWords.back().displayTo;
    if (t.talkLine.size() <= talkFrom || t.displayLine.size() <= shownFrom ||
        t.talkLine.compare(talkFrom, std::string::npos, t.displayLine, shownFrom) != 0)
        return false;
    const char c = t.talkLine.back() == '\0' ? ' ' : t.talkLine.back();
    return toUpper(std::string(1, c)) == toUpper(std::string(1, onScreen));
}

// The line ends with a finished word whose blank took the last column of the row above, so
// that the cursor went on to the next row by itself: the word is just before it.
bool finishedAtRowEnd(const TalkState& t, const TextScreen& scr, int row) {
    if (row <= 1 || !endsWithFinishedWord(t)) return false;
    const FinishedWord& w = t.finishedWords.back();
    if (w.displayTo < w.displayFrom + 2 || t.displayLine[w.displayTo - 1] != ' ') return false;
    const auto shown = [&](int column) {
        const char c = static_cast<char>(scr.cell(row - 1, column).ch);
        return toUpper(std::string(1, c == '\0' ? ' ' : c));
    };
    return shown(TextScreen::columns) == " " &&
           shown(TextScreen::columns - 1) ==
               toUpper(std::string(1, t.displayLine[w.displayTo - 2]));
}

}  // namespace

// What BACKSPACE removes from the line, the screen removes too; where the screen has nothing of
// the line to remove (column 1 of a row, a line already spoken), it beeps and removes nothing.
void backspaceKey(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    int row = scr.cursorRow();
    int col = scr.cursorColumn() - 1;
    if (col < 1) {
        // Only a word that runs on from the row above, or one that ended at its last column, has
        // something there.
        const bool runsOn = !t.currentWord.empty() && t.wordStartRow < row && row > 1;
        if (!runsOn && !(t.currentWord.empty() && finishedAtRowEnd(t, scr, row)))
            return refuseBackspace(s);
        row -= 1;
        col = TextScreen::columns;
    }
    const bool typing = !t.currentWord.empty();
    // A line already spoken is repeated by ENTER and left by the next key; a memo shown is the
    // line to go on with.
    if (!typing && t.newLinePending == 1 && s.memo.memoShown == 0) return refuseBackspace(s);
    const bool extraBlank = !typing && endsWithExtraBlank(t);
    const bool finished = !typing && !extraBlank && endsWithFinishedWord(t);
    const bool plain = !typing && !extraBlank && !finished &&
                       endsWithPlainCharacter(t, static_cast<char>(scr.cell(row, col).ch));
    if (!typing && !extraBlank && !finished && !plain) return refuseBackspace(s);
    scr.locate(row, col);
    scr.write(" ");
    scr.locate(row, col);
    t.capitaliseNext = 0;
    t.trailingBlank = 0;
    if (typing) {
        t.currentWord.pop_back();
    } else if (extraBlank) {
        t.talkLine.pop_back();
    } else if (plain) {
        t.talkLine.pop_back();
        t.displayLine.pop_back();
        while (!t.finishedWords.empty() &&
               (t.finishedWords.back().talkTo > t.talkLine.size() ||
                t.finishedWords.back().displayTo > t.displayLine.size()))
            t.finishedWords.pop_back();
    } else {
        takeBackWord(t, row, col);
    }
    waitKeyRelease(s);
}

Entry escapeKey(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    t.helpContext = 0;
    t.cursorRow = t.cursorColumn = 1;
    if (t.macroListShown == 1) {
        // The list goes with the line: what is shown and what would be spoken are cleared
        // alike, and the instant-talk list comes back over the list's rows.
        t.macroMenuUsed = 0;
        t.macroListShown = 0;
        scr.setColours(s.colours.textColour, s.colours.backColour);
        scr.setWindow(1, 23);
        scr.clearWindow();
        forgetLine(t);
        t.savedRow = t.savedColumn = 1;
        return Entry::ResumeTalkScreen;
    }
    scr.setWindow(1, 15);
    scr.clearWindow();
    // Digits typed before ESC were erased with the screen; they must not turn a later word
    // into a number.
    forgetLine(t);
    waitKeyRelease(s);
    return Entry::TalkLoop;
}

}  // namespace voxline
