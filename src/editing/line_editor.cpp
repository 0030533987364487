#include "editing/line_editor.hpp"

#include <algorithm>

#include "core/key_reading.hpp"
#include "core/talk_line.hpp"
#include "core/text_case.hpp"
#include "editing/finish_word.hpp"
#include "speech/digit_word.hpp"
#include "talk_view/recall_list.hpp"

namespace voxline {

namespace {
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
}  // namespace

void convertPendingDigits(Session& s) {
    TalkState& t = s.talk;
    if (t.macroListShown != 0 || t.pendingDigits.empty()) return;
    // A word of digits alone is read from its digits, which also hold where a sign that is only
    // shown ("12:30") parted two numbers. Any other word is read as it stands.
    std::string digits = t.pendingDigits;
    std::erase(digits, groupBreak);
    const bool digitsAlone =
        std::all_of(t.currentWord.begin(), t.currentWord.end(), isDigit) && digits == t.currentWord;
    t.currentWord = spokenDigitWord(digitsAlone ? t.pendingDigits : t.currentWord);
    t.pendingDigits.clear();
    t.wordFromDigits = 1;
    t.lineHasText = 1;
}

void dropWord(TalkState& t) {
    t.currentWord.clear();
    t.pendingDigits.clear();
    t.wordFromDigits = 0;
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

void addKeyToWord(Session& s, std::string key) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (key.empty()) return;
    const unsigned char k0 = static_cast<unsigned char>(key[0]);
    if (k0 >= 33) t.lineHasText = 1;
    if (t.cursorColumn == 1) t.capitaliseNext = 1;
    if (t.newLinePending == 1 && t.lineHasText == 1 && s.memo.memoShown == 0) {
        t.talkLine.clear();
        t.displayLine.clear();
        t.learnLine.clear();
    }
    if (t.capitaliseNext == 1 && k0 > '@') {
        // The glyph just shown is left of the cursor, or under it after column 80.
        scr.locate(scr.cursorRow(), scr.cursorColumn() - (scr.wrapPending() ? 0 : 1));
        scr.write(toUpper(key));
        t.firstCapital = 1;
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

void backspaceKey(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    scr.locate(scr.cursorRow(), scr.cursorColumn() - 1);
    const int col = scr.cursorColumn();
    const char erased = static_cast<char>(scr.cell(scr.cursorRow(), col).ch);
    scr.write(" ");
    scr.locate(scr.cursorRow(), col);
    t.capitaliseNext = 0;
    t.trailingBlank = 0;
    if (!t.currentWord.empty()) {
        // The word, its digits and the screen lose the same character. A symbol that is only
        // shown (the shifted "2" gives "@") was never in the word and goes from the screen only.
        const char last = t.currentWord.back();
        if (toUpper(std::string(1, erased)) == toUpper(std::string(1, last))) {
            t.currentWord.pop_back();
            if (isDigit(last) && !t.pendingDigits.empty()) t.pendingDigits.pop_back();
        } else if (!t.pendingDigits.empty() && t.pendingDigits.back() == groupBreak) {
            // The sign parted two numbers; without it they are one again.
            t.pendingDigits.pop_back();
        }
        waitKeyRelease(s);
        return;
    }
    t.pendingDigits.clear();
    // An extra blank between words is in the spoken line only; anything else is in both texts.
    const bool extraBlank = !t.talkLine.empty() && t.talkLine.back() == '\0' &&
                            (t.displayLine.empty() || t.displayLine.back() != '\0');
    if (!t.displayLine.empty() && !extraBlank) {
        t.displayLine.pop_back();
        if (t.learnLine.size() > t.displayLine.size()) t.learnLine.pop_back();
    }
    if (!t.talkLine.empty()) {
        t.talkLine.pop_back();
        waitKeyRelease(s);
    }
}

Entry escapeKey(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    t.helpContext = 0;
    t.cursorRow = t.cursorColumn = 1;
    if (t.macroListShown == 1) {
        t.talkLine.clear();
        t.lastMacroKey.clear();
        // The list goes, row 1 and the word being typed stay.
        t.macroMenuUsed = 0;
        t.macroListShown = 0;
        scr.setWindow(2, 15);
        scr.clearWindow();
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
