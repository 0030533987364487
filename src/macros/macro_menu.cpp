// SPDX-License-Identifier: GPL-3.0-or-later
// The macro menu's entries, its key prompt, its choice prompt and its ways out.
#include "macros/macro_menu.hpp"

#include <algorithm>

#include "core/insert_sorted.hpp"
#include "core/key_reading.hpp"
#include "core/stored_tune.hpp"
#include "core/text_case.hpp"
#include "macros/macro_menu_parts.hpp"
#include "speech/utterance.hpp"
#include "talk_view/recall_list.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

using namespace macro_menu;

Entry openMacroMenu(Session& s) {
    Menu menu{s, s.macroMenu, s.io.screen};
    TextScreen& scr = menu.scr;
    MacroMenuState& m = menu.m;
    drawMenuFrame(s, " Macro Menu ");
    scr.locate(19, 45);
    scr.write(s.settings.macroMenuMode == "0" ? " Quiet option selected "
                                              : " Vocal option selected ");
    // A prefill longer than the field is cut to what the field holds.
    std::string& prefill = s.talk.macroPrefill;
    if (static_cast<int>(prefill.size()) > fieldCapacity(keyField))
        prefill.resize(static_cast<std::size_t>(fieldCapacity(keyField)));
    scr.locate(20, 1);
    scr.showCursor(true);
    scr.write("Enter Macro = ");
    scr.write(prefill);
    m.entryKey.clear();
    m.entrySpokenForm.clear();
    m.entryPhrase.clear();
    m.typedWordPhrase.clear();
    m.typedWordSpoken.clear();
    m.typedWord.clear();
    m.phraseComplete = 0;
    m.foundIndex = -1;
    m.changing = false;
    waitKeyRelease(s);

    static const std::array<MenuStep (*)(Menu&), 4> prompts = {runKeyPrompt, runChoicePrompt,
                                                               runPhrasePrompt, runCheckPrompt};
    return runPrompts(menu, Prompt::Key, prompts);
}

namespace macro_menu {

void refuseMenuKey(Menu& menu) {
    menu.s.io.speaker.beep();
    waitKeyRelease(menu.s);
}

MenuStep openMenuHelp(Menu& menu, const std::string&) {
    menu.s.talk.helpContext = 1;
    menu.s.talk.macroPrefill = toLower(menu.m.entryKey);
    return MenuStep::leave(Entry::ShowHelp);
}

namespace {

// ---- the key prompt ----

// The prefill shown after "Enter Macro = " becomes the start of the key.
void takePrefill(Menu& menu) {
    std::string& prefill = menu.s.talk.macroPrefill;
    if (prefill.empty()) return;
    waitKeyRelease(menu.s);
    menu.m.entryKey += toUpper(prefill);
    menu.m.savedPrefill = prefill;
    prefill.clear();
}

void addToKey(Menu& menu, char c) {
    waitKeyRelease(menu.s);
    menu.m.entryKey += toUpper(std::string(1, c));
}

bool keyFieldFull(const Menu& menu) {
    return fieldFull(menu.scr, keyField);
}

MenuStep keyBackspace(Menu& menu, const std::string&) {
    MacroMenuState& m = menu.m;
    if (m.entryKey.empty()) return MenuStep::nextPass();
    eraseInField(menu.scr, keyField);
    waitKeyRelease(menu.s);
    if (menu.scr.cursorColumn() <= keyField.firstColumn) {
        // The first character went: the menu starts afresh with nothing typed.
        m.entryKey.clear();
        menu.s.talk.macroPrefill.clear();
        return MenuStep::leave(Entry::OpenMacroMenu);
    }
    m.entryKey.pop_back();
    return MenuStep::nextPass();
}

MenuStep keyEnter(Menu& menu, const std::string&) {
    MacroMenuState& m = menu.m;
    tones::spaceClick(menu.s);
    if (m.entryKey.empty()) {
        waitKeyRelease(menu.s);
        return MenuStep::nextPass();
    }
    const MacroList& macros = menu.s.macros;
    for (std::size_t n = 0; n < macros.size(); ++n) {
        if (macros[n].macroKey == m.entryKey) {
            m.foundIndex = static_cast<int>(n);
            return MenuStep::to(Prompt::Choice);
        }
    }
    if (macros.size() >= macroCapacity) {
        // A new key cannot be stored: said now, before the phrase is typed for nothing. The
        // menu is left as after Leave.
        showListFull(menu.s, "Macro", "macros", macros.size(), macroCapacity);
        menu.s.talk.macroPrefill = m.savedPrefill;
        return leaveToRecallList(menu);
    }
    return MenuStep::to(Prompt::Phrase);
}

MenuStep keySpace(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    if (menu.m.entryKey.empty()) {
        waitKeyRelease(menu.s);
        return MenuStep::nextPass();
    }
    echoInField(menu.scr, keyField, ' ');
    addToKey(menu, ' ');
    return MenuStep::nextPass();
}

MenuStep keyLetter(Menu& menu, const std::string& key) {
    echoLetter(menu.s, menu.scr, keyField, key[0]);
    addToKey(menu, key[0]);
    return MenuStep::nextPass();
}

// "." and the digits 2 to 8 serve the keys f2 to f8 of the instant-talk macros.
MenuStep keyAsTyped(Menu& menu, const std::string& key) {
    echoInField(menu.scr, keyField, key[0]);
    addToKey(menu, key[0]);
    return MenuStep::nextPass();
}

bool always(const Menu&) {
    return true;
}

}  // namespace

MenuStep runKeyPrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::key(keys::Backspace), nullptr, keyBackspace},
        {pattern::key(keys::Enter), nullptr, keyEnter},
        {pattern::key(keys::Space), keyFieldFull, keySpace},
        {pattern::letter, keyFieldFull, keyLetter},
        {pattern::oneOf(".2345678"), keyFieldFull, keyAsTyped},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Esc), nullptr, leaveAtKeyPrompt},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, always, nullptr},
    };
    // The prefill is taken before the key is looked at, so that a key typed ahead of the first
    // pass (F1, ESC) finds the key that the screen shows.
    return runKeyLoop(menu.s, menu, rows, refuseMenuKey, takePrefill);
}

// ---- the choice prompt, for a key that exists ----

namespace {

const Macro& foundMacro(const Menu& menu) {
    return menu.s.macros[static_cast<std::size_t>(menu.m.foundIndex)];
}

void removeFoundMacro(Menu& menu) {
    removeByMovingLast(menu.s.macros, static_cast<std::size_t>(menu.m.foundIndex));
}

MenuStep choiceChange(Menu& menu, const std::string&) {
    removeFoundMacro(menu);
    menu.m.changing = true;
    return MenuStep::to(Prompt::Phrase);
}

MenuStep choiceDelete(Menu& menu, const std::string&) {
    removeFoundMacro(menu);
    menu.s.talk.macroPrefill = menu.m.savedPrefill;
    if (menu.vocal()) playStoredTune(menu.s);
    return leaveToRecallList(menu);
}

MenuStep choiceLeave(Menu& menu, const std::string&) {
    menu.s.talk.macroPrefill = menu.m.savedPrefill;
    return leaveToRecallList(menu);
}

MenuStep choiceRepeat(Menu& menu, const std::string&) {
    if (!menu.s.demoMode) sendUtterance(menu.s, foundMacro(menu).spokenForm);
    waitKeyRelease(menu.s);
    return MenuStep::nextPass();
}

void announceFoundMacro(Menu& menu) {
    TextScreen& scr = menu.scr;
    const Macro& macro = foundMacro(menu);
    // A text longer than its row goes on over the rows below, and the choice comes after it.
    constexpr int lastTextRow = 22;
    menu.choiceRow = 21;
    if (menu.vocal()) {
        if (!menu.s.demoMode) {
            sendUtterance(menu.s, macro.spokenForm);
        } else {
            menu.choiceRow =
                std::max(21, writeWithin(scr, demoShown(macro.spokenForm), lastTextRow));
        }
        return;
    }
    // Quiet: the phrase is shown over row 20, blanks to its end.
    scr.locate(20, 1);
    std::string shown = "Phrase = < " + toUpper(macro.phrase) + " >";
    if (shown.size() < TextScreen::columns) shown.resize(TextScreen::columns, ' ');
    menu.choiceRow = std::max(21, writeWithin(scr, shown, lastTextRow));
}

}  // namespace

MenuStep runChoicePrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::oneOf("Cc"), nullptr, choiceChange},
        {pattern::oneOf("Dd"), nullptr, choiceDelete},
        {pattern::oneOf("Ll"), nullptr, choiceLeave},
        {pattern::key(keys::Enter), nullptr, choiceRepeat},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Esc), nullptr, leaveAtChoicePrompt},
        {pattern::anyKey, nullptr, nullptr},  // ignored without a sound
    };
    TextScreen& scr = menu.scr;
    announceFoundMacro(menu);
    scr.locate(menu.choiceRow, 1);
    scr.showCursor(false);
    scr.write("<C>hange - <D>elete - <L>eave");
    scr.lineEnd();
    waitKeyRelease(menu.s);
    return runKeyLoop(menu.s, menu, rows, refuseMenuKey);
}

// ---- the ways out ----

namespace {
MenuStep backToTalkScreen(Menu& menu) {
    Session& s = menu.s;
    clearMenuWindow(s);
    if (s.memo.memoShown == 1) drawMemoBar(s);
    s.io.screen.setColours(s.colours.textColour, s.colours.backColour);
    return MenuStep::leave(Entry::EnterTalkScreen);
}

void forgetPhrase(MacroMenuState& m) {
    m.entrySpokenForm.clear();
    m.entryPhrase.clear();
    m.typedWord.clear();
}
}  // namespace

// E1: a new Alt without further typing shows the key typed so far.
MenuStep leaveAtKeyPrompt(Menu& menu, const std::string&) {
    menu.s.talk.macroPrefill = toLower(menu.m.entryKey);
    menu.s.talk.helpContext = 0;
    return backToTalkScreen(menu);
}

// E2
MenuStep leaveAtChoicePrompt(Menu& menu, const std::string&) {
    menu.s.talk.helpContext = 0;
    return backToTalkScreen(menu);
}

// E3
MenuStep leaveAtPhrasePrompt(Menu& menu, const std::string&) {
    menu.s.talk.macroPrefill = menu.m.savedPrefill;
    forgetPhrase(menu.m);
    menu.s.talk.helpContext = 0;
    return backToTalkScreen(menu);
}

// E4
MenuStep leaveAtCheckPrompt(Menu& menu, const std::string&) {
    forgetPhrase(menu.m);
    menu.s.talk.helpContext = 0;
    return backToTalkScreen(menu);
}

// E5: after a store, a delete or a leave the macros of the typed letter are shown below the
// sentence, as the recall Shift shows them, and the talk screen goes on.
MenuStep leaveToRecallList(Menu& menu) {
    Session& s = menu.s;
    s.io.screen.setColours(s.colours.textColour, s.colours.backColour);
    if (s.memo.memoShown == 1) drawMemoBar(s);
    showRecallList(s);
    return MenuStep::leave(Entry::EnterTalkScreen);
}

}  // namespace macro_menu

}  // namespace voxline
