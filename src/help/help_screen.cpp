// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/help_screen.hpp"

#include <string>

#include "core/key_reading.hpp"
#include "core/key_traps.hpp"
#include "help/help_pages.hpp"
#include "talk_view/covered_line.hpp"
#include "talk_view/recall_list.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

namespace {

const std::string doubleLine(TextScreen::columns, '\xCD');

void helpClick(Session& s) {
    if (s.beepFlag == 1) s.io.speaker.tone(200, 0.7);
}

void drawPage(Session& s, HelpPage page) {
    TextScreen& scr = s.io.screen;
    const HelpPageText& p = helpPageText(page);
    scr.setWindow(15, 23);
    scr.clearWindow();
    scr.showCursor(false);
    scr.locate(15, 1);
    scr.write(doubleLine);
    scr.locate(15, 3);
    scr.write(p.title);
    // One row each, placed rather than ended, so that the page area never scrolls.
    int row = 16;
    for (const std::string& line : p.lines) {
        if (row > 23) break;
        scr.locate(row++, 1);
        scr.write(line);
    }
    waitKeyRelease(s);
}

// Ctrl, Shift and Alt are off here; a Caps Lock press still toggles the capitals, and an event
// that was queued before the help opened is dropped.
void serviceHelpTraps(Session& s) {
    while (auto ev = s.io.keyboard.takeTrap())
        if (ev->handler == TrapHandler::ToggleCapsLock) toggleCapsLock(s);
}

bool isExtended(const std::string& k, std::uint8_t code) {
    return k.size() == 2 && k[0] == '\0' && static_cast<std::uint8_t>(k[1]) == code;
}

}  // namespace

int helpPageLoop(Session& s) {
    Keyboard& kb = s.io.keyboard;
    for (Trap t : {Trap::Ctrl, Trap::LeftShift, Trap::RightShift, Trap::Alt})
        kb.setTrapOn(t, false);
    HelpPage shown = firstHelpPage(s.talk.helpContext);
    drawPage(s, shown);
    for (;;) {
        serviceHelpTraps(s);
        kb.setTrapOn(Trap::CapsLock, true);  // each press toggles, as on the other screens
        s.io.screen.showCursor(false);
        std::string key = kb.readKey();
        if (key.empty()) {
            kb.waitForInput();
            continue;
        }
        helpClick(s);
        if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = char(key[0] - 'a' + 'A');
        if (key.size() == 1) {
            if (auto page = helpPageForLetter(key[0])) {
                drawPage(s, shown = *page);
                continue;
            }
        }
        if (key == extendedKey(stopKey)) {
            s.io.link.stopSpeaking();  // the stop key, as on every screen
            continue;
        }
        const int turn = isExtended(key, scan::PageDown) ? 1
                         : isExtended(key, scan::PageUp) ? -1
                                                         : 0;
        if (turn != 0) {
            if (auto page = turnedHelpPage(shown, turn)) {
                drawPage(s, shown = *page);
                continue;
            }
        }
        if (isExtended(key, scan::F1)) {
            drawPage(s, shown = HelpPage::Index);
        } else if (isExtended(key, scan::F2)) {
            return helpExitConfiguration;
        } else if (key == keys::Esc) {
            return helpExitReturn;
        } else {
            s.io.speaker.beep();
            waitKeyRelease(s);
        }
    }
}

Entry showHelp(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    t.savedColumn = t.cursorColumn;
    t.savedRow = t.cursorRow;
    keepCoveredLine(s, t.cursorRow, t.cursorColumn);  // the help covers row 15, where a line may be
    scr.setWindow(15, 25);
    scr.clearWindow();
    applyColourScheme(s.settings.colourScheme, s.colours);
    scr.setColours(s.colours.statusForeColour, s.colours.statusBackColour);
    scr.setBorder(s.colours.borderColour);
    scr.locate(24, 1);
    scr.showCursor(false);
    scr.write(doubleLine);
    scr.locate(25, 1);
    scr.write("<Esc>-Return        ");
    scr.write("<F1>");
    scr.write("-Index          <F2>-Configuration      HELP MENU       ");
    scr.setWindow(15, 23);
    t.firstCapital = 0;
    const bool toConfiguration = helpPageLoop(s) != helpExitReturn;
    // The help covered the rows the recall list hangs in, and the talk screen it leads back to
    // draws the instant-talk list and its status line only where no list is shown: the list goes,
    // the word being typed stays. The macro menu shows its list again on its own way out.
    if (toConfiguration || (t.helpContext != 1 && t.helpContext != 4)) dropRecallList(s);
    if (toConfiguration) return Entry::EnterConfigurationScreen;

    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(15, 23);
    scr.clearWindow();
    giveBackCoveredLine(s);
    t.cursorRow = t.savedRow;
    if (s.memo.memoShown == 1) {
        // The memo stays in the talk area; only its bar was covered by the help.
        drawMemoBar(s);
        t.helpContext = 0;
    }
    switch (t.helpContext) {
        case 1:
            return Entry::OpenMacroMenu;
        case 4:
            return Entry::OpenWordMenu;
        default:
            return Entry::ResumeTalkScreen;
    }
}

}  // namespace voxline
