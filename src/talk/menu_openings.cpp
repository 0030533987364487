#include "talk/menu_openings.hpp"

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

std::optional<Entry> openWordMenuFromTalk(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    // The talk screen's key table refuses TAB with a memo shown, after the macro menu and with
    // the recall list shown.
    if (s.settings.macroMenuMode == "0") {
        scr.clearWindow();
        const bool belowTalkArea = t.cursorRow >= 15;
        if (t.cursorRow <= 15) scr.locate(t.cursorRow + 1, 1);
        scr.showCursor(false);
        scr.write(" Word menu disabled - Quiet operation selected");
        scr.lineEnd();
        scr.write("             (Press any key)");
        waitKeyRelease(s);
        s.io.keyboard.waitForKey();  // the key stays for the talk screen
        scr.clearWindow();
        // On the last talk row the message went into the instant-talk rows: they are drawn again.
        if (t.wordListShown == 1 || belowTalkArea) return resumeTalkScreen(s);
        return resumeTalkScreenBelowLists(s);
    }
    t.cursorRow = t.cursorColumn = 1;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(16, 24);
    scr.clearWindow();
    return Entry::OpenWordMenu;
}

}  // namespace voxline
