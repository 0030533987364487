// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/configuration_screen.hpp"

#include <optional>
#include <string>

#include "config/port_dialog.hpp"
#include "config/settings_box.hpp"
#include "config/shell_to_dos.hpp"
#include "config/speech_choice_lines.hpp"
#include "core/key_reading.hpp"
#include "core/key_traps.hpp"
#include "core/settings_texts.hpp"
#include "core/talk_line.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

namespace {

void selectSchemeColours(Session& s) {
    applyColourScheme(s.settings.colourScheme, s.colours);
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setBorder(s.colours.borderColour);
}

void drawCounts(Session& s) {
    TextScreen& scr = s.io.screen;
    // The count follows its label with one blank, the place of a sign.
    scr.locate(16, 56);
    scr.write("Macros(1000 max)   = " + std::to_string(s.macros.size()));
    scr.locate(17, 56);
    scr.write("Words/Exc.(500 max)= " + std::to_string(s.words.size()));
}

// What a key does: stay on the screen (back to the key read) or hand control on.
using Outcome = std::optional<Entry>;
constexpr Outcome stay = std::nullopt;

Outcome redraw() {
    return Entry::RefreshConfigurationScreen;
}

Outcome setFeedback(Session& s, const char* value) {
    s.settings.feedback = value;
    deriveBeepFlag(s);
    return redraw();
}

Outcome setText(std::string& field, const char* value) {
    field = value;
    return redraw();
}

Outcome changeColours(Session& s, int scheme) {
    TextScreen& scr = s.io.screen;
    s.settings.colourScheme = scheme;
    selectSchemeColours(s);
    scr.setWindow(1, 14);
    scr.clearWindow();
    // The talk area is empty now, and the line goes with it: what is no longer shown is not
    // spoken. Typing starts again at its top left, also after the help.
    forgetLine(s.talk);
    s.talk.savedRow = s.talk.savedColumn = 1;
    s.talk.cursorRow = s.talk.cursorColumn = 1;
    return Entry::EnterConfigurationScreen;
}

Outcome openPortDialog(Session& s) {
    s.io.link.close();
    s.settings.portSettingNumber.clear();
    s.returnToConfiguration = 1;
    return runPortDialog(s);
}

Outcome leaveToTalk(Session& s) {
    TextScreen& scr = s.io.screen;
    s.talk.helpContext = 0;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(15, 24);
    scr.clearWindow();
    if (s.memo.memoShown == 1) drawMemoBar(s);
    return Entry::EnterTalkScreen;
}

// The arrows choose a line of the voice's choices and change it; a step that goes nowhere
// rings the bell, as a key that means nothing here does.
Outcome choiceKey(Session& s, bool (*change)(Session&, int), int step) {
    if (!change(s, step)) {
        s.io.speaker.beep();
        return stay;
    }
    drawSpeechChoiceLines(s);
    return stay;
}

// The stop key: silence now, the screen as it was.
Outcome stopSpeaking(Session& s) {
    s.io.link.stopSpeaking();
    return stay;
}

bool inDemo(const Session& s) {
    return s.demoMode;
}

void disabledInDemo(Session& s) {
    s.io.speaker.beep();
    s.io.screen.locate(23, 56);
    s.io.screen.write("Disabled in Demo. Option");
}

std::string ext(std::uint8_t code) {
    return extendedKey(code);
}

// One row per key: the keys it answers to, when it is refused and how, and what it does.
struct KeyRow {
    std::string keys[2];
    bool (*refused)(const Session&);
    void (*refusal)(Session&);
    Outcome (*action)(Session&);
};

const KeyRow keyTable[] = {
    {{"S", "s"}, nullptr, nullptr, [](Session& s) { return setFeedback(s, "1"); }},
    {{"B", "b"}, nullptr, nullptr, [](Session& s) { return setFeedback(s, "2"); }},
    {{"Q", "q"},
     nullptr,
     nullptr,
     [](Session& s) { return setText(s.settings.macroMenuMode, "0"); }},
    {{"V", "v"},
     nullptr,
     nullptr,
     [](Session& s) { return setText(s.settings.macroMenuMode, "1"); }},
    {{"N", "n"}, nullptr, nullptr, [](Session& s) { return setText(s.settings.typomatic, "N"); }},
    {{"O", "o"}, nullptr, nullptr, [](Session& s) { return setText(s.settings.typomatic, "O"); }},
    {{"L", "l"}, nullptr, nullptr, [](Session& s) { return setText(s.settings.hand, "L"); }},
    {{"R", "r"}, nullptr, nullptr, [](Session& s) { return setText(s.settings.hand, "R"); }},
    {{ext(scan::F5), ""}, nullptr, nullptr, [](Session& s) { return changeColours(s, 2); }},
    {{ext(scan::F6), ""}, nullptr, nullptr, [](Session& s) { return changeColours(s, 3); }},
    {{ext(scan::F7), ""}, nullptr, nullptr, [](Session& s) { return changeColours(s, 1); }},
    {{ext(scan::F1), ""}, nullptr, nullptr, [](Session&) -> Outcome { return Entry::ShowHelp; }},
    {{ext(scan::F2), ""}, inDemo, disabledInDemo, openPortDialog},
    {{ext(scan::F3), ""}, nullptr, nullptr, [](Session& s) -> Outcome { return shellToDos(s); }},
    {{ext(scan::Up), ""},
     nullptr,
     nullptr,
     [](Session& s) { return choiceKey(s, moveChoiceLine, -1); }},
    {{ext(scan::Down), ""},
     nullptr,
     nullptr,
     [](Session& s) { return choiceKey(s, moveChoiceLine, 1); }},
    {{ext(scan::Left), ""},
     nullptr,
     nullptr,
     [](Session& s) { return choiceKey(s, stepChoice, -1); }},
    {{ext(scan::Right), ""},
     nullptr,
     nullptr,
     [](Session& s) { return choiceKey(s, stepChoice, 1); }},
    {{ext(stopKey), ""}, nullptr, nullptr, stopSpeaking},
    {{keys::Esc, ""}, nullptr, nullptr, leaveToTalk},
    {{keys::Enter, ""}, nullptr, nullptr, [](Session&) { return stay; }},
};

const KeyRow* rowFor(const std::string& key) {
    for (const KeyRow& r : keyTable)
        if (key == r.keys[0] || (!r.keys[1].empty() && key == r.keys[1])) return &r;
    return nullptr;
}

}  // namespace

namespace {
// Row 25, in the status colours, which the box is drawn in as well.
void drawConfigurationStatusLine(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.locate(25, 1);
    scr.setColours(s.colours.statusForeColour, s.colours.statusBackColour);
    scr.write("<Esc>-Talk");
    scr.write("   <F1>-Help   <F3>-Shell/DOS                          CONFIGURATION  ");
}
}  // namespace

Entry enterConfigurationScreen(Session& s) {
    selectSchemeColours(s);
    s.io.screen.setWindow(15, 24);
    drawConfigurationStatusLine(s);
    return refreshConfigurationScreen(s);
}

Entry refreshConfigurationScreen(Session& s) {
    // A synthesizer that did not answer the dialog's setting brings the start-up in between,
    // which clears the screen: the status line and its colours are set again.
    drawConfigurationStatusLine(s);
    makeChoiceTexts(s);
    makeSettingsTexts(s);
    const ConfigTexts& c = s.configTexts;
    const SettingsTexts& p = s.settingsTexts;
    drawSettingsBox(s.io.screen, 15, 3,
                    SettingsBoxTexts{c.feedback, c.hand, c.macroMenu, c.colorMark,
                                     c.whiteOnBlackMark, c.blackOnWhiteMark, p.port, p.baud,
                                     p.parity, p.dataBits, p.stopBits, c.typomatic});
    drawCounts(s);
    drawSpeechChoiceLines(s);
    Keyboard& kb = s.io.keyboard;
    for (;;) {
        waitKeyRelease(s);
        for (;;) {
            serviceMenuTraps(s);
            // Armed again after each toggle, before the wait for the next key.
            kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
            const std::string key = pollKey(s);
            if (key.empty()) {
                kb.waitForInput();
                continue;
            }
            const KeyRow* row = rowFor(key);
            if (!row) {
                s.io.speaker.beep();
                waitKeyRelease(s);
                continue;
            }
            if (row->refused && row->refused(s)) {
                row->refusal(s);
                break;  // back to the key-release wait
            }
            if (Outcome next = row->action(s)) return *next;
        }
    }
}

}  // namespace voxline
