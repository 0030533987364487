// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/instant_talk_keys.hpp"

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "speech/utterance.hpp"
#include "talk_view/instant_talk_list.hpp"

namespace voxline {

namespace {
const Macro* findInstantMacro(const MacroList& macros, const std::string& keyName) {
    for (const Macro& m : macros)
        if (m.macroKey == keyName) return &m;
    return nullptr;
}
}  // namespace

void speakInstantKey(Session& s, const std::string& keyName) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (t.macroListShown == 1 || t.wordListShown == 1) {
        s.io.speaker.beep();
        waitKeyRelease(s);
        return;
    }
    // A word being typed stays the word: it is on the screen and goes on after the phrase.
    const Macro* m = findInstantMacro(s.macros, keyName);
    if (m == nullptr) return;
    if (!s.demoMode) {
        sendUtterance(s, m->spokenForm);
        waitKeyRelease(s);
        return;
    }
    const Colours& c = s.colours;
    // The display stands where the list shows the key's phrase, and the list is drawn again
    // after it, so that nothing of the display is left behind.
    const auto [keyRow, column] = instantLinePlace(s.macros, keyName);
    scr.setWindow(keyRow, keyRow);
    scr.setColours(c.textColour, c.backColour);
    scr.locate(keyRow, column);
    scr.showCursor(false);
    writeWithinRow(scr, "< " + toUpper(m->spokenForm) + " >");
    waitKeyRelease(s);
    waitSecondsOrKey(s, 3);
    drawInstantTalkList(s);
    scr.setColours(c.textColour, c.backColour);
    scr.setWindow(1, 15);
    scr.locate(t.cursorRow, t.cursorColumn);
    scr.showCursor(true);
}

}  // namespace voxline
