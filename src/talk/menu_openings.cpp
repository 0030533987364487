// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/menu_openings.hpp"

#include <algorithm>
#include <array>

#include "core/key_reading.hpp"
#include "talk/talk_screen.hpp"

namespace voxline {

std::optional<Entry> openMacroMenuFromTalk(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    tones::keyClick(s);
    // The menu comes back to where the cursor stands now, just after the typed letters: a trap
    // serviced right after a key comes before the loop has read the cursor again.
    t.cursorRow = scr.cursorRow();
    t.cursorColumn = scr.cursorColumn();
    t.savedRow = t.cursorRow;
    t.savedColumn = t.cursorColumn;
    s.macroMenu.entryKey.clear();
    t.macroMenuUsed = 1;
    if (t.currentWord.empty()) {
        s.macroMenu.savedPrefill.clear();
        t.macroPrefill.clear();
        s.io.speaker.beep();
        waitKeyRelease(s);
        return std::nullopt;
    }
    if (t.macroListShown == 0 && t.savedRow < 23) {
        // The instant-talk list goes; the text typed above the cursor line stays.
        scr.setColours(s.colours.textColour, s.colours.backColour);
        scr.setWindow(t.savedRow + 1, 23);
        scr.clearWindow();
    }
    return Entry::OpenMacroMenu;
}

namespace {
// The Quiet mode's answer to TAB, on two rows.
constexpr std::array<const char*, 2> quietMessage = {
    " Word menu disabled - Quiet operation selected", "             (Press any key)"};

// Quiet mode: the message goes on the two rows below the cursor and takes them back afterwards,
// so that the sentence stays as it was, the cursor where it was, and the word goes on.
void showQuietMessage(Session& s) {
    TextScreen& scr = s.io.screen;
    const int row = scr.cursorRow(), column = scr.cursorColumn();
    const int first = std::min(row + 1, TextScreen::rows - 1);
    std::array<std::array<Cell, TextScreen::columns>, 2> kept{};
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c <= TextScreen::columns; ++c) kept[r][c - 1] = scr.cell(first + r, c);
    scr.showCursor(false);
    scr.setColours(s.colours.textColour, s.colours.backColour);
    for (int r = 0; r < 2; ++r) {
        std::string line = quietMessage[r];
        line.resize(TextScreen::columns, ' ');
        scr.locate(first + r, 1);
        scr.write(line);
    }
    waitKeyRelease(s);
    s.io.keyboard.waitForKey();  // the key stays for the talk screen
    for (int r = 0; r < 2; ++r) {
        for (int c = 1; c <= TextScreen::columns; ++c) {
            const Cell& k = kept[r][c - 1];
            scr.setColours(k.fg, k.bg);
            scr.locate(first + r, c);
            scr.write(std::string(1, static_cast<char>(k.ch)));
        }
    }
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.locate(row, column);
    scr.showCursor(true);
}
}  // namespace

std::optional<Entry> openWordMenuFromTalk(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    // The talk screen's key table refuses TAB with a memo shown, after the macro menu and with
    // the recall list shown.
    if (s.settings.macroMenuMode == "0") {
        if (t.wordListShown == 0) {
            showQuietMessage(s);
            return std::nullopt;
        }
        // Over the corrected-words list: the list goes with the message.
        scr.clearWindow();
        if (t.cursorRow <= 15) scr.locate(t.cursorRow + 1, 1);
        scr.showCursor(false);
        scr.write(quietMessage[0]);
        scr.lineEnd();
        scr.write(quietMessage[1]);
        waitKeyRelease(s);
        s.io.keyboard.waitForKey();  // the key stays for the talk screen
        scr.clearWindow();
        return resumeTalkScreen(s);
    }
    // ESC at the choice prompt comes back here, where TAB was pressed.
    t.savedRow = t.cursorRow;
    t.savedColumn = t.cursorColumn;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(16, 24);
    scr.clearWindow();
    return Entry::OpenWordMenu;
}

}  // namespace voxline
