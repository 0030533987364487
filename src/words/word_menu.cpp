// SPDX-License-Identifier: GPL-3.0-or-later
#include "words/word_menu.hpp"

#include <algorithm>

#include "core/insert_sorted.hpp"
#include "core/key_reading.hpp"
#include "core/key_table.hpp"
#include "core/menu_frame.hpp"
#include "core/stored_tune.hpp"
#include "core/talk_line.hpp"
#include "core/text_case.hpp"
#include "speech/utterance.hpp"
#include "talk_view/status_line.hpp"
#include "talk_view/word_list.hpp"

namespace voxline {

namespace {

enum class Prompt { Word, Choice, Phonetic, Check };

struct Menu {
    Session& s;
    WordMenuState& m;
    TextScreen& scr;
    int choiceRow = 21;  // below the announcement of a stored word
};

using MenuStep = Step<Prompt>;
using Row = KeyRow<Menu, Prompt>;

const TypedField wordField{20, 8, 20};
const TypedField phoneticField{21, 35, 22};

void refuseMenuKey(Menu& menu) {
    menu.s.io.speaker.beep();
    waitKeyRelease(menu.s);
}

bool always(const Menu&) {
    return true;
}

// Sends the text, or in the demonstration mode shows it at the cursor, over the rows up to
// lastRow when it is longer than its row; then the line ends.
void speakOrShow(Menu& menu, const std::string& text, int lastRow) {
    if (!menu.s.demoMode) {
        sendUtterance(menu.s, text);
        return;
    }
    menu.scr.locate(writeWithin(menu.scr, demoShown(text), lastRow), 1);
}

MenuStep openMenuHelp(Menu& menu, const std::string&) {
    menu.s.talk.helpContext = 4;
    return MenuStep::leave(Entry::ShowHelp);
}

// ---- the ways out ----

// W1, W2 and W4: the talk screen starts afresh. The line goes with the text: both line texts,
// and the word being typed with its digits, so that what is heard next and the memo are what
// the screen shows.
MenuStep leaveAfresh(Menu& menu) {
    Session& s = menu.s;
    TalkState& t = s.talk;
    menu.m.entryWord.clear();
    forgetLine(t);
    t.savedRow = t.savedColumn = 1;
    clearMenuWindow(s);
    clearTalkArea(s);
    if (s.memo.memoShown == 1) drawMemoBar(s);
    s.io.screen.setColours(s.colours.textColour, s.colours.backColour);
    return MenuStep::leave(Entry::EnterTalkScreen);
}

MenuStep leaveAtWordPrompt(Menu& menu, const std::string&) {
    menu.s.talk.helpContext = 0;
    return leaveAfresh(menu);
}

MenuStep leaveDone(Menu& menu) {
    menu.s.talk.wordListShown = 0;
    return leaveAfresh(menu);
}

// W3: only the menu goes; the sentence and the word stay for the next visit, and the cursor goes
// back to where the menu was opened.
MenuStep leaveAtChoicePrompt(Menu& menu, const std::string&) {
    Session& s = menu.s;
    TalkState& t = s.talk;
    clearMenuWindow(s);
    t.helpContext = 0;
    t.cursorRow = t.savedRow;
    t.cursorColumn = t.savedColumn;
    return MenuStep::leave(Entry::EnterTalkScreen);
}

MenuStep leaveAtPhoneticPrompt(Menu& menu, const std::string&) {
    menu.s.talk.helpContext = 0;
    return leaveAfresh(menu);
}

// ---- looking the word up ----

// The demonstration text of a word not stored goes on the word's own row, since the phonetic
// prompt takes the rows below: after the typed word when it fits there, else in the word's place
// (the text holds the word again). Said once more from the phonetic prompt, it replaces what
// follows the word on that row.
void showNewWord(Menu& menu) {
    TextScreen& scr = menu.scr;
    const int row = wordField.firstRow;
    const int after = wordField.firstColumn + static_cast<int>(menu.m.entryWord.size());
    scr.locate(row, after);
    writeInRow(scr, std::string(static_cast<std::size_t>(TextScreen::columns - after + 1), ' '));
    scr.locate(row, after);
    showWhole(scr, demoShown(menu.m.entryWord), row, row, row);
}

MenuStep lookUpWord(Menu& menu) {
    const ExceptionList& words = menu.s.words;
    for (std::size_t n = 0; n < words.size(); ++n) {
        if (words[n].word == menu.m.entryWord) {
            menu.m.foundIndex = static_cast<int>(n);
            // The choice goes below the announcement.
            speakOrShow(menu, words[n].phoneticSpelling, 22);
            menu.choiceRow = std::max(21, menu.scr.cursorRow());
            return MenuStep::to(Prompt::Choice);
        }
    }
    if (words.size() >= wordCapacity) {
        // A new word cannot be stored: said now, before its spelling is typed for nothing. Only
        // the menu goes; the sentence stays.
        showListFull(menu.s, "Word", "words", words.size(), wordCapacity);
        menu.m.entryWord.clear();
        return leaveAtChoicePrompt(menu, "");
    }
    // The user hears how the synthesizer says the word as it is.
    if (menu.s.demoMode)
        showNewWord(menu);
    else
        sendUtterance(menu.s, menu.m.entryWord);
    return MenuStep::to(Prompt::Phonetic);
}

// ---- the word prompt ----

bool wordFieldFull(const Menu& menu) {
    return fieldFull(menu.scr, wordField);
}

void addToWord(Menu& menu, char c) {
    waitKeyRelease(menu.s);
    menu.m.entryWord.push_back(c);
}

MenuStep wordBackspace(Menu& menu, const std::string&) {
    if (atFieldStart(menu.scr, wordField)) return MenuStep::nextPass();
    eraseInField(menu.scr, wordField);
    waitKeyRelease(menu.s);
    if (!menu.m.entryWord.empty()) menu.m.entryWord.pop_back();
    return MenuStep::nextPass();
}

MenuStep wordEnter(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    if (menu.m.entryWord.empty()) {
        waitKeyRelease(menu.s);
        return MenuStep::nextPass();
    }
    return lookUpWord(menu);
}

// A word may hold blanks but cannot begin with one.
MenuStep wordSpace(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    if (menu.m.entryWord.empty()) {
        waitKeyRelease(menu.s);
        return MenuStep::nextPass();
    }
    echoInField(menu.scr, wordField, ' ');
    addToWord(menu, ' ');
    return MenuStep::nextPass();
}

MenuStep wordLetter(Menu& menu, const std::string& key) {
    echoLetter(menu.s, menu.scr, wordField, key[0]);
    addToWord(menu, toUpper(key)[0]);
    return MenuStep::nextPass();
}

MenuStep wordApostrophe(Menu& menu, const std::string& key) {
    echoInField(menu.scr, wordField, key[0]);
    addToWord(menu, key[0]);
    return MenuStep::nextPass();
}

MenuStep runWordPrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::key(keys::Backspace), nullptr, wordBackspace},
        {pattern::key(keys::Enter), nullptr, wordEnter},
        {pattern::key(keys::Space), wordFieldFull, wordSpace},
        {pattern::letter, wordFieldFull, wordLetter},
        {pattern::key("'"), wordFieldFull, wordApostrophe},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Esc), nullptr, leaveAtWordPrompt},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, always, nullptr},
    };
    return runKeyLoop(menu.s, menu, rows, refuseMenuKey);
}

// ---- the choice prompt, for a word that is stored ----

void removeFoundWord(Menu& menu) {
    removeByMovingLast(menu.s.words, static_cast<std::size_t>(menu.m.foundIndex));
}

MenuStep choiceChange(Menu& menu, const std::string&) {
    removeFoundWord(menu);
    menu.m.changing = true;
    return MenuStep::to(Prompt::Phonetic);
}

MenuStep choiceDelete(Menu& menu, const std::string&) {
    removeFoundWord(menu);
    playStoredTune(menu.s);
    return leaveDone(menu);
}

MenuStep choiceLeave(Menu& menu, const std::string&) {
    return leaveDone(menu);
}

MenuStep choiceRepeat(Menu& menu, const std::string&) {
    if (!menu.s.demoMode)
        sendUtterance(menu.s,
                      menu.s.words[static_cast<std::size_t>(menu.m.foundIndex)].phoneticSpelling);
    waitKeyRelease(menu.s);
    return MenuStep::nextPass();
}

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
    menu.scr.locate(menu.choiceRow, 1);
    menu.scr.showCursor(false);
    menu.scr.write("<C>hange - <D>elete - <L>eave");
    menu.scr.lineEnd();
    waitKeyRelease(menu.s);
    return runKeyLoop(menu.s, menu, rows, refuseMenuKey);
}

// ---- the phonetic prompt ----

bool phoneticFieldFull(const Menu& menu) {
    return fieldFull(menu.scr, phoneticField);
}

void addToPhonetic(Menu& menu, char c) {
    waitKeyRelease(menu.s);
    menu.m.entryPhonetic.push_back(c);
}

MenuStep phoneticBackspace(Menu& menu, const std::string&) {
    if (atFieldStart(menu.scr, phoneticField)) return MenuStep::nextPass();
    eraseInField(menu.scr, phoneticField);
    waitKeyRelease(menu.s);
    if (!menu.m.entryPhonetic.empty()) menu.m.entryPhonetic.pop_back();
    return MenuStep::nextPass();
}

// With nothing typed the word is said once more and the prompt starts again.
MenuStep phoneticEnter(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    if (menu.m.entryPhonetic.empty()) return lookUpWord(menu);
    return MenuStep::to(Prompt::Check);
}

MenuStep phoneticSpace(Menu& menu, const std::string&) {
    tones::spaceClick(menu.s);
    echoInField(menu.scr, phoneticField, ' ');
    addToPhonetic(menu, ' ');
    return MenuStep::nextPass();
}

MenuStep phoneticLetter(Menu& menu, const std::string& key) {
    echoLetter(menu.s, menu.scr, phoneticField, key[0]);
    addToPhonetic(menu, key[0]);
    return MenuStep::nextPass();
}

MenuStep phoneticApostrophe(Menu& menu, const std::string& key) {
    echoInField(menu.scr, phoneticField, key[0]);
    addToPhonetic(menu, key[0]);
    return MenuStep::nextPass();
}

MenuStep runPhoneticPrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::key(keys::Backspace), nullptr, phoneticBackspace},
        {pattern::key(keys::Enter), nullptr, phoneticEnter},
        {pattern::key(keys::Space), phoneticFieldFull, phoneticSpace},
        {pattern::letter, phoneticFieldFull, phoneticLetter},
        {pattern::key("'"), phoneticFieldFull, phoneticApostrophe},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Esc), nullptr, leaveAtPhoneticPrompt},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, always, nullptr},
    };
    TextScreen& scr = menu.scr;
    scr.setWindow(21, 23);
    scr.clearWindow();
    menu.m.entryPhonetic.clear();
    scr.locate(21, 1);
    scr.showCursor(true);
    for (const char* part : {"Enter", " Phonetic", " spelling of word = "}) scr.write(part);
    waitKeyRelease(menu.s);
    return runKeyLoop(menu.s, menu, rows, refuseMenuKey);
}

// ---- the sound check and the store ----

MenuStep storeWord(Menu& menu, const std::string&) {
    Session& s = menu.s;
    WordMenuState& m = menu.m;
    ExceptionList& words = s.words;
    if (words.size() >= wordCapacity && !m.changing) {
        // Full: nothing is added, and the menu is left as after Leave.
        showListFull(s, "Word", "words", words.size(), wordCapacity);
    } else {
        words.push_back({m.entryWord, m.entryPhonetic});
        playStoredTune(s);
        sortByInsertion(words, [](const ExceptionWord& e) -> const std::string& { return e.word; });
        m.changing = false;
    }
    m.entryPhonetic.clear();
    return leaveDone(menu);
}

MenuStep checkAgain(Menu&, const std::string&) {
    return MenuStep::to(Prompt::Phonetic);
}

MenuStep checkRepeat(Menu& menu, const std::string&) {
    if (!menu.s.demoMode) sendUtterance(menu.s, menu.m.entryPhonetic);
    menu.scr.locate(menu.scr.cursorRow(), 17);
    return MenuStep::nextPass();
}

// A key the check does not take is wiped from the screen.
MenuStep checkRefuse(Menu& menu, const std::string&) {
    TextScreen& scr = menu.scr;
    const int row = scr.cursorRow(), col = scr.cursorColumn();
    scr.write(" ");
    scr.locate(row, col);
    menu.s.io.speaker.beep();
    return MenuStep::nextPass();
}

MenuStep runCheckPrompt(Menu& menu) {
    static const std::vector<Row> rows = {
        {pattern::oneOf("nN"), nullptr, checkAgain},
        {pattern::oneOf("yY"), nullptr, storeWord},
        {pattern::key(keys::Enter), nullptr, checkRepeat},
        {pattern::extended(scan::F1), nullptr, openMenuHelp},
        {pattern::key(keys::Esc), nullptr, leaveAtPhoneticPrompt},
        {pattern::noKey, nullptr, nullptr},
        {pattern::anyKey, nullptr, checkRefuse},
    };
    Session& s = menu.s;
    TextScreen& scr = menu.scr;
    if (!s.demoMode) {
        sendUtterance(s, menu.m.entryPhonetic);
        scr.lineEnd();
    } else {
        // Seen whole, over the rows of the typed spelling when it does not fit after it.
        scr.locate(showWhole(scr, demoShown(menu.m.entryPhonetic), phoneticField.firstRow,
                             phoneticField.firstRow, phoneticField.lastRow),
                   1);
    }
    scr.write("Sound OK (y/n)? ");
    scr.locate(scr.cursorRow(), 17);
    waitKeyRelease(s);
    return runKeyLoop(s, menu, rows, refuseMenuKey);
}

}  // namespace

Entry openWordMenu(Session& s) {
    Menu menu{s, s.wordMenu, s.io.screen};
    TextScreen& scr = menu.scr;
    WordMenuState& m = menu.m;
    drawMenuFrame(s, " Exceptions Word Menu ");
    if (static_cast<int>(m.entryWord.size()) > fieldCapacity(wordField))
        m.entryWord.resize(static_cast<std::size_t>(fieldCapacity(wordField)));
    scr.locate(20, 1);
    scr.showCursor(true);
    scr.write("Word = " + toLower(m.entryWord));
    waitKeyRelease(s);
    m.entryWord = toUpper(m.entryWord);
    m.foundIndex = -1;
    m.changing = false;

    static const std::array<MenuStep (*)(Menu&), 4> prompts = {runWordPrompt, runChoicePrompt,
                                                               runPhoneticPrompt, runCheckPrompt};
    return runPrompts(menu, Prompt::Word, prompts);
}

}  // namespace voxline
