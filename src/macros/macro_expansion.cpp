#include "macros/macro_expansion.hpp"

#include <algorithm>

#include "app/key_reading.hpp"
#include "app/text_case.hpp"

namespace voxline {

void expandMacro(Session& s, int index, bool plural) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    const Macro& m = s.macros[static_cast<std::size_t>(index)];
    const bool caps = s.shift.capitalsOn == 1;
    std::string shown = caps ? toUpper(m.phrase) : m.phrase;
    if (t.firstCapital == 1 && !shown.empty()) shown[0] = toUpper(m.phrase.substr(0, 1))[0];
    const std::string shownPlural = plural ? (caps ? "S" : "s") : "";
    const int phraseLen = static_cast<int>(m.phrase.size());
    const int keyLen = static_cast<int>(m.macroKey.size());

    if (phraseLen + t.cursorColumn < TextScreen::columns) {
        // Same row: step back over what was typed and write the phrase over it.
        const int back = (plural ? 1 : 0) + t.markTyped + keyLen + 1;
        scr.locate(t.cursorRow, scr.cursorColumn() - back);
        scr.write(shown + shownPlural + t.sentenceMark + " ");
        tones::recognitionTone(s);
        t.cursorColumn = t.cursorColumn - keyLen + phraseLen + t.markTyped;
        scr.locate(t.cursorRow, t.cursorColumn);
        scr.showCursor(true);
        t.markTyped = 0;
        return;
    }

    // Too long for the rest of the row: blank the word and write the phrase on the next row.
    const int L = static_cast<int>(t.currentWord.size());  // end key and plural s already off
    const int E = t.trailingBlank, M = t.markTyped;
    const int span = E + L + 1;
    scr.locate(t.cursorRow, scr.cursorColumn() - (((E == 1 || M == 1) ? 1 : 0) + span));
    scr.write(std::string(static_cast<std::size_t>(span), ' '));
    t.padCount = TextScreen::columns - t.cursorColumn + span + 1;
    t.wordMatched = 1;
    if (t.cursorRow <= 15) {
        if (t.macroListShown == 1) {
            scr.setWindow(std::min(t.cursorRow + 1, 23), 23);
            scr.clearWindow();
            scr.setWindow(t.cursorRow, 15);
            scr.locate(t.cursorRow, TextScreen::columns);
        }
        scr.lineEnd();
        if (t.cursorRow < 15) scr.setWindow(t.cursorRow + 1, 15);
    }
    if (!s.demoMode && t.cursorRow >= 15) {
        scr.setWindow(15, 15);
        scr.clearWindow();
    }
    std::string text = shown + shownPlural + t.sentenceMark;
    if (t.firstCapital == 1) text += " ";
    scr.write(text);
    t.cursorRow = std::min(t.cursorRow + 1, 15);
    // A phrase longer than a row continues on the rows below; the cursor goes after it.
    const int written = static_cast<int>(text.size());
    t.cursorColumn = std::min(phraseLen + 2 + E + (plural ? 1 : 0), TextScreen::columns);
    if (written >= TextScreen::columns) {
        t.cursorRow = scr.cursorRow();
        t.cursorColumn = std::min(scr.cursorColumn() + 1, TextScreen::columns);
    }
    t.markTyped = 0;
}

}  // namespace voxline
