// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/macro_expansion.hpp"

#include <algorithm>

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "talk_view/recall_list.hpp"

namespace voxline {

namespace {
// The column where what was typed for the word begins: where its first key was shown, or, for a
// word that did not begin on this row, as far back as the key, the plural "s", the mark and the
// blank reach.
int typedStart(const Session& s, int row, int end, int keyLength, bool plural) {
    const TalkState& t = s.talk;
    if (t.wordStartRow == row) return std::clamp(t.wordStartColumn, 1, end);
    return std::max(1, end - ((plural ? 1 : 0) + t.markTyped + keyLength + 1));
}
// Writes the text from the cursor on, over the rows below when it is longer than the row, and
// puts the talk cursor one blank column after its end: on the next row when that column would
// be past column 80.
void writeRunningOn(Session& s, const std::string& text) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    scr.write(text);
    const int next = scr.cursorColumn() + (scr.wrapPending() ? 1 : 0);
    if (next <= TextScreen::columns) scr.write(" ");
    int column = next + 1;
    if (column > TextScreen::columns) {
        scr.lineEnd();
        column -= TextScreen::columns;
    }
    t.cursorRow = std::min(scr.cursorRow(), 15);
    t.cursorColumn = column;
    scr.locate(t.cursorRow, t.cursorColumn);
    t.markTyped = 0;
}
}  // namespace

void expandMacro(Session& s, int index, bool plural, const std::string& ending) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    const Macro& m = s.macros[static_cast<std::size_t>(index)];
    const bool caps = s.shift.capitalsOn == 1;
    std::string shown = caps ? toUpper(m.phrase) : m.phrase;
    if (t.firstCapital == 1 && !shown.empty()) shown[0] = toUpper(m.phrase.substr(0, 1))[0];
    const std::string shownPlural = (plural ? (caps ? "S" : "s") : "") + ending;
    const int phraseLen = static_cast<int>(m.phrase.size() + ending.size());
    const int row = scr.cursorRow();
    const int end = scr.cursorColumn() + (scr.wrapPending() ? 1 : 0);  // one past the typing
    const int start =
        typedStart(s, row, end, static_cast<int>(m.macroKey.size() + ending.size()), plural);

    if (phraseLen + t.cursorColumn < TextScreen::columns) {
        // Same row: the phrase is written over the abbreviation, and what is left of a longer
        // abbreviation is blanked, so that the screen shows only what is spoken.
        const std::string text = shown + shownPlural + t.sentenceMark + " ";
        scr.locate(row, start);
        scr.write(text);
        const int after = start + static_cast<int>(text.size());
        if (after < end) scr.write(std::string(static_cast<std::size_t>(end - after), ' '));
        tones::recognitionTone(s);
        t.cursorColumn = after;
        scr.locate(row, t.cursorColumn);
        scr.showCursor(true);
        t.markTyped = 0;
        return;
    }

    if (start == 1) {
        // The abbreviation begins its row: moving the phrase would only leave a blank row, so it
        // is written in place and runs on over the rows below.
        scr.locate(row, start);
        tones::recognitionTone(s);
        writeRunningOn(s, shown + shownPlural + t.sentenceMark);
        return;
    }

    // The phrase would reach column 80: the abbreviation is blanked and the phrase starts the
    // next row. The line texts get one blank marker for each column left at the end of this row.
    scr.locate(row, start);
    scr.write(std::string(static_cast<std::size_t>(end - start), ' '));
    t.padCount += TextScreen::columns + 1 - start;  // after the word's own wrap, if it had one
    t.wordMatched = 1;
    if (row <= 15) {
        if (t.macroListShown == 1) {
            clearListRowsBelow(s, row);
            scr.setWindow(row, 15);
            scr.locate(row, start);
        }
        scr.lineEnd();
        if (row < 15) scr.setWindow(row + 1, 15);
    }
    if (!s.demoMode && row >= 15) {
        scr.setWindow(15, 15);
        scr.clearWindow();
    }
    writeRunningOn(s, shown + shownPlural + t.sentenceMark);
}

}  // namespace voxline
