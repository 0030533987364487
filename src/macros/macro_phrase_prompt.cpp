// SPDX-License-Identifier: GPL-3.0-or-later
// The macro menu's phrase prompt, the spoken form made word by word, the check of the new
// phrase and the store.
#include "core/insert_sorted.hpp"
#include "core/key_reading.hpp"
#include "core/stored_tune.hpp"
#include "core/text_case.hpp"
#include "macros/macro_menu_parts.hpp"
#include "speech/digit_word.hpp"
#include "speech/utterance.hpp"

namespace voxline::macro_menu {

namespace {

bool phraseFieldFull(const Menu& menu) {
    return fieldFull(menu.scr, phraseField);
}

// The row below the phrase field, which the phrase prompt leaves free.
constexpr int noteRow = 23;

// A key refused because the phrase fills its field says why on the row below it, so that the
// user does not go on typing into beeps.
void refusePhraseKey(Menu& menu) {
    refuseMenuKey(menu);
    if (!phraseFieldFull(menu)) return;
    TextScreen& scr = menu.scr;
    const int row = scr.cursorRow(), column = scr.cursorColumn();
    std::string note =
        "Phrase full - " + std::to_string(fieldCapacity(phraseField)) + " characters";
    note.resize(TextScreen::columns, ' ');
    scr.locate(noteRow, 1);
    scr.write(note);
    scr.locate(row, column);
}

// The note goes once the field has room again or the phrase is done.
void clearPhraseNote(TextScreen& scr) {
    const int row = scr.cursorRow(), column = scr.cursorColumn();
    scr.locate(noteRow, 1);
    scr.write(std::string(TextScreen::columns, ' '));
    scr.locate(row, column);
}

// A word the corrected-words list holds is spoken by its phonetic spelling. Only a word typed
// in small letters matches: the stored word is compared in small letters, exactly. Any other
// word is written as typed and spoken as the talk screen speaks it: its numbers in number words.
MenuStep completeWord(Menu& menu) {
    MacroMenuState& m = menu.m;
    m.typedWordSpoken = spokenDigitWord(m.typedWord);
    m.typedWordPhrase = m.typedWord;
    for (const ExceptionWord& w : menu.s.words) {
        if (toLower(w.word) == m.typedWord) {
            m.typedWordSpoken = w.phoneticSpelling;
            m.typedWordPhrase = toLower(w.word);
            break;
        }
    }
    const char* blank = m.joinNext == 0 ? " " : "";
    m.phraseWords.push_back({m.entryPhrase.size(), m.entrySpokenForm.size()});
    m.entrySpokenForm += m.typedWordSpoken + blank;
    m.entryPhrase += m.typedWordPhrase + blank;
    if (m.phraseComplete == 0) {
        m.typedWord.clear();
        return MenuStep::nextPass();
    }
    return MenuStep::to(Prompt::Check);
}

MenuStep addToWord(Menu& menu, char c) {
    waitKeyRelease(menu.s);
    menu.m.typedWord.push_back(c);
    if (c == '\0') return completeWord(menu);
    return MenuStep::nextPass();
}

// A digit is part of the word, in its place among the letters. The digits of the word typed on
// the talk screen are not touched: they are that word's own.
MenuStep phraseDigit(Menu& menu, const std::string& key) {
    echoInField(menu.scr, phraseField, key[0]);
    return addToWord(menu, key[0]);
}

MenuStep phraseWordMenu(Menu&, const std::string&) {
    return MenuStep::leave(Entry::OpenWordMenu);
}

MenuStep phraseStartAgain(Menu&, const std::string&) {
    return MenuStep::leave(Entry::OpenMacroMenu);
}

// F9: the help with the help page as it stands.
MenuStep phraseHelp(Menu&, const std::string&) {
    return MenuStep::leave(Entry::ShowHelp);
}

MenuStep phraseQuit(Menu&, const std::string&) {
    return MenuStep::leave(Entry::SaveAndQuit);
}

// RIGHT ARROW: the words are joined from here on, and the word ends in a blank marker.
MenuStep phraseJoin(Menu& menu, const std::string&) {
    stepInField(menu.scr, phraseField);
    menu.m.joinNext = 1;
    return addToWord(menu, '\0');
}

MenuStep phraseBackspace(Menu& menu, const std::string&) {
    MacroMenuState& m = menu.m;
    if (atFieldStart(menu.scr, phraseField)) return MenuStep::nextPass();
    clearPhraseNote(menu.scr);
    eraseInField(menu.scr, phraseField);
    waitKeyRelease(menu.s);
    if (!m.typedWord.empty()) {
        m.typedWord.pop_back();
    } else if (!m.phraseWords.empty()) {
        // Into a finished word: it comes back as it is shown, without the blank or join that
        // ended it, and its spoken piece goes, so that its end works it out again.
        const MacroMenuState::PhraseWord w = m.phraseWords.back();
        m.phraseWords.pop_back();
        m.typedWord = m.entryPhrase.substr(w.phraseFrom);
        if (!m.typedWord.empty()) m.typedWord.pop_back();
        m.entryPhrase.resize(w.phraseFrom);
        m.entrySpokenForm.resize(w.spokenFrom);
    } else {
        // A phrase that came whole: it loses its last character.
        if (!m.entryPhrase.empty()) m.entryPhrase.pop_back();
        if (!m.entrySpokenForm.empty()) m.entrySpokenForm.pop_back();
    }
    return MenuStep::nextPass();
}

MenuStep phraseEnter(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    clearPhraseNote(menu.scr);
    menu.m.phraseComplete = 1;
    return completeWord(menu);
}

MenuStep phraseSpace(Menu& menu, const std::string&) {
    MacroMenuState& m = menu.m;
    TextScreen& scr = menu.scr;
    tones::spaceClick(menu.s);
    m.phraseComplete = 0;
    if (m.typedWord == "i") {
        scr.locate(scr.cursorRow(), scr.cursorColumn() - 1);
        scr.write("I");
        m.typedWord = "I";
    }
    stepInField(scr, phraseField);
    if (!m.typedWord.empty()) waitKeyRelease(menu.s);
    // SPACE always parts the words, after a number as well.
    m.joinNext = 0;
    return completeWord(menu);
}

MenuStep phraseLetter(Menu& menu, const std::string& key) {
    echoLetter(menu.s, menu.scr, phraseField, key[0]);
    return addToWord(menu, key[0]);
}

// "i" on its own is the word I.
MenuStep phraseI(Menu& menu, const std::string& key) {
    const std::string& w = menu.m.typedWord;
    char c = key[0];
    if (w == "i" || w == "I") c = 'I';
    echoInField(menu.scr, phraseField, menu.s.shift.capitalsOn == 1 ? 'I' : c);
    return addToWord(menu, c);
}

MenuStep phraseAsTyped(Menu& menu, const std::string& key) {
    echoInField(menu.scr, phraseField, key[0]);
    return addToWord(menu, key[0]);
}

bool always(const Menu&) {
    return true;
}

}  // namespace

MenuStep runPhrasePrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::digit, phraseFieldFull, phraseDigit},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::extended(scan::F3), nullptr, phraseWordMenu},
        {pattern::extended(scan::F2), nullptr, phraseStartAgain},
        {pattern::extended(scan::F9), nullptr, phraseHelp},
        {pattern::extended(scan::F10), nullptr, phraseQuit},
        {pattern::extended(scan::Right), phraseFieldFull, phraseJoin},
        {pattern::key(keys::Backspace), nullptr, phraseBackspace},
        {pattern::key(keys::Esc), nullptr, leaveAtPhrasePrompt},
        {pattern::key(keys::Enter), nullptr, phraseEnter},
        {pattern::key(keys::Space), phraseFieldFull, phraseSpace},
        {pattern::key("i"), phraseFieldFull, phraseI},
        {pattern::letter, phraseFieldFull, phraseLetter},
        {pattern::oneOf(".!?'"), phraseFieldFull, phraseAsTyped},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, always, nullptr},
    };
    Session& s = menu.s;
    TextScreen& scr = menu.scr;
    scr.setWindow(21, 23);
    scr.clearWindow();
    scr.setWindow(19, 23);
    // A key held at the prompt before (ENTER, C, n) must not run on into the phrase; the text
    // typed ahead, as a paste or a bundled remote session brings it, is kept.
    s.io.keyboard.dropRepeats();
    menu.m.entryPhrase.clear();
    menu.m.phraseWords.clear();
    // Every phrase starts with its words apart; a join belongs to the phrase it was typed in.
    menu.m.joinNext = 0;
    scr.locate(21, 1);
    scr.showCursor(true);
    for (const char* part : {"Enter", " Phrase", " or word = "}) scr.write(part);
    waitKeyRelease(s);
    return runKeyLoop(s, menu, rows, refusePhraseKey);
}

// ---- the check of the new phrase ----

namespace {

MenuStep checkNo(Menu& menu, const std::string& key) {
    echoAnswer(menu.scr, key);
    menu.m.entrySpokenForm.clear();
    menu.m.typedWord.clear();
    menu.m.entryPhrase.clear();
    return MenuStep::to(Prompt::Phrase);
}

MenuStep storeMacro(Menu& menu) {
    Session& s = menu.s;
    MacroMenuState& m = menu.m;
    MacroList& macros = s.macros;
    if (macros.size() >= macroCapacity && !m.changing) {
        // Full: nothing is added, and the menu is left as after Leave.
        showListFull(s, "Macro", "macros", macros.size(), macroCapacity);
    } else {
        if (menu.vocal()) playStoredTune(s);
        macros.push_back({m.entryKey, m.entryPhrase, m.entrySpokenForm});
        sortByInsertion(macros, [](const Macro& e) -> const std::string& { return e.macroKey; });
        m.changing = false;
    }
    m.entrySpokenForm.clear();
    m.entryPhrase.clear();
    s.talk.macroPrefill = m.savedPrefill;
    return leaveToRecallList(menu);
}

MenuStep checkYes(Menu& menu, const std::string& key) {
    MacroMenuState& m = menu.m;
    echoAnswer(menu.scr, key);
    // The blank after the last word goes. Words joined by RIGHT ARROW have none, and their
    // last letter stays.
    if (!m.entryPhrase.empty() && m.entryPhrase.back() == ' ') m.entryPhrase.pop_back();
    if (!m.entrySpokenForm.empty() && m.entrySpokenForm.back() == ' ') m.entrySpokenForm.pop_back();
    return storeMacro(menu);
}

MenuStep checkRepeat(Menu& menu, const std::string&) {
    if (!menu.s.demoMode) sendUtterance(menu.s, menu.m.entrySpokenForm);
    menu.scr.locate(menu.scr.cursorRow(), 17);
    return MenuStep::nextPass();
}

MenuStep checkRefuse(Menu& menu, const std::string&) {
    menu.s.io.speaker.beep();
    return MenuStep::nextPass();
}

}  // namespace

MenuStep runCheckPrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::oneOf("nN"), nullptr, checkNo},
        {pattern::oneOf("yY"), nullptr, checkYes},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Enter), nullptr, checkRepeat},
        {pattern::key(keys::Esc), nullptr, leaveAtCheckPrompt},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, nullptr, checkRefuse},
    };
    Session& s = menu.s;
    MacroMenuState& m = menu.m;
    TextScreen& scr = menu.scr;
    // The text checked is shown whole within the menu, over the rows of the typed phrase when it
    // does not fit after it, and the question goes below it.
    constexpr int earliestRow = 20, lastTextRow = 22;
    if (menu.vocal()) {
        if (!s.demoMode) {
            sendUtterance(s, m.entrySpokenForm);
            scr.lineEnd();
        } else {
            scr.locate(showWhole(scr, demoShown(m.entrySpokenForm), phraseField.firstRow,
                                 earliestRow, lastTextRow),
                       1);
        }
        m.phraseComplete = 0;
        scr.write("Sound OK (y/n)? ");
    } else {
        scr.locate(showWhole(scr, demoShown(m.entryPhrase), phraseField.firstRow, earliestRow,
                             lastTextRow),
                   1);
        scr.write("Entered correctly (y/n)? ");
        m.typedWord.clear();
        m.typedWordSpoken.clear();
        m.phraseComplete = 0;
    }
    waitKeyRelease(s);
    return runKeyLoop(s, menu, rows, refuseMenuKey);
}

void echoAnswer(TextScreen& scr, const std::string& key) {
    scr.write(key);
    if (scr.cursorRow() < scr.windowBottom()) scr.lineEnd();
}

}  // namespace voxline::macro_menu
