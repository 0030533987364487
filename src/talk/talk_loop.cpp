#include <string>

#include "app/key_reading.hpp"
#include "app/text_case.hpp"
#include "macros/macro_menu.hpp"
#include "speech/utterance.hpp"
#include "talk/key_traps.hpp"
#include "talk/line_editor.hpp"
#include "talk/status_line.hpp"
#include "talk/talk_screen.hpp"
#include "words/word_list.hpp"
#include "words/word_menu.hpp"

namespace voxline {

namespace {

const std::string blankMarker(1, '\0');

bool isExtended(const std::string& k, std::uint8_t code) {
    return k.size() == 2 && k[0] == '\0' && static_cast<std::uint8_t>(k[1]) == code;
}

// The upper symbol of a key on the shifted rows, and the key it comes from.
char upperSymbol(char c) {
    return shiftedCharacter(c);
}

char baseOfShifted(char c) {
    static const std::string lower = "1234567890-=[]\\;',./`";
    for (char b : lower)
        if (shiftedCharacter(b) == c) return b;
    return 0;
}

void refuse(Session& s, bool release) {
    s.io.speaker.beep();
    if (release) waitKeyRelease(s);
}

// "!" and "?" from the shifted rows end the sentence.
void sentenceEnd(Session& s, const std::string& mark) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.capitaliseNext = 1;
    t.trailingBlank = 1;
    t.markTyped = 1;
    t.sentenceMark = mark;
    t.speakNow = 0;
    if (t.macroListShown == 0 && s.shift.capitalsOn == 1)
        scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
}

void useUpShift(Session& s) {
    s.shift.shiftNext = 0;
    updateCapitals(s);
}

// A key of the digit row or the punctuation keys. Unshifted it is written as it is; with the
// one-shot shift its upper symbol is written, and only "!", "?" and "+" stay in the word.
std::string shiftedRowKey(Session& s, const std::string& key) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (s.shift.shiftNext == 0) {
        scr.write(key);
        return key;
    }
    convertPendingDigits(s);
    const std::string sym(1, upperSymbol(key[0]));
    scr.write(sym);
    if (sym == "!" || sym == "?") {
        ++t.cursorColumn;  // the talk cursor stands after the written mark
        sentenceEnd(s, sym);
        return sym;
    }
    return sym == "+" ? sym : "";
}

void digitKey(Session& s, const std::string& typed) {
    TalkState& t = s.talk;
    const std::string key = shiftedRowKey(s, typed);
    if (!key.empty() && key[0] >= '0' && key[0] <= '9') t.pendingDigits += key;
    useUpShift(s);
    if (!t.currentWord.empty() && (t.currentWord[0] == 'F' || t.currentWord[0] == 'f'))
        t.pendingDigits.clear();
    addKeyToWord(s, key);
}

void periodKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    std::string key = ".";
    t.capitaliseNext = 1;
    t.trailingBlank = 1;
    t.markTyped = 1;
    t.sentenceMark = ".";
    t.speakNow = 0;
    convertPendingDigits(s);
    if (t.cursorColumn < 70) {
        if (s.shift.shiftNext == 0) {
            scr.write(".");
            ++t.cursorColumn;  // the talk cursor stands after the mark, the blank follows
            scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
        } else {
            scr.write(">");
            key = ">";
            t.sentenceMark.clear();
            t.markTyped = 0;
        }
    }
    useUpShift(s);
    addKeyToWord(s, key);
}

void letterKey(Session& s, const std::string& key) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (s.shift.shiftNext == 0) {
        const bool typedCapital = key[0] >= 'A' && key[0] <= 'Z';
        if (s.shift.capitalsOn == 1 || typedCapital) {
            scr.write(toUpper(key));
        } else {
            scr.write(key);
            t.trailingBlank = 0;
        }
    } else {
        // The capital is written by the word's tail; the shift makes sure it will be, even
        // when BACKSPACE took the capitalisation back after the shift.
        scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
        t.capitaliseNext = 1;
        useUpShift(s);
    }
    addKeyToWord(s, key);
}

void punctuationKey(Session& s, const std::string& typed) {
    const std::string key = shiftedRowKey(s, typed);
    useUpShift(s);
    addKeyToWord(s, key);
}

void enterKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.speakNow = 1;
    if (t.lineHasText == 1) scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
    tones::spaceClick(s);
    convertPendingDigits(s);
    addKeyToWord(s, blankMarker);
}

// SPACE and RIGHT ARROW between words put a blank marker into the spoken line only.
bool blankBetweenWords(Session& s) {
    TalkState& t = s.talk;
    if (!t.currentWord.empty()) return false;
    t.talkLine += blankMarker;
    waitKeyRelease(s);
    return true;
}

void spaceKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.speakNow = 0;
    t.helpContext = 0;
    tones::spaceClick(s);
    scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
    convertPendingDigits(s);
    if (t.cursorColumn < 74) ++t.cursorColumn;
    if (t.cursorColumn >= 74) {
        t.cursorColumn = 1;
        ++t.cursorRow;
    }
    if (blankBetweenWords(s)) return;
    addKeyToWord(s, blankMarker);
}

void rightArrowKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.speakNow = 0;
    waitKeyRelease(s);
    t.cursorColumn = t.cursorColumn >= 80 ? 1 : t.cursorColumn + 1;
    scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
    convertPendingDigits(s);
    if (blankBetweenWords(s)) return;
    addKeyToWord(s, blankMarker);
}

void downArrowKey(Session& s) {
    s.talk.speakNow = 0;
    waitKeyRelease(s);
    s.talk.currentWord.clear();
    nextTalkRow(s);
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isPunctuation(char c) {
    return c == '/' || c == ';' || c == '=' || c == '[' || c == ']' || c == ',' || c == '\'' ||
           c == '-' || c == '\\' || c == '`';
}

}  // namespace

Entry runTalkLoop(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    Keyboard& kb = s.io.keyboard;
    for (;;) {
        TrapResult trap = serviceTalkTraps(s);
        if (trap.outcome == TrapOutcome::GoToEntry) return trap.entry;
        if (trap.outcome == TrapOutcome::NextPass) continue;

        std::string key = pollKey(s);
        t.cursorRow = scr.cursorRow();
        t.cursorColumn = scr.cursorColumn();
        scr.setColours(s.colours.textColour, s.colours.backColour);
        // The key dropped here (the one that ended the demonstration banner) was pressed before
        // the row-25 note came up, so it does not take the note away.
        if (t.discardFirstKey == 1) {
            t.discardFirstKey = 0;
            continue;
        }
        if (!key.empty() && s.row25Notice) {
            s.row25Notice = false;
            drawStatusLine(s);
            scr.setColours(s.colours.textColour, s.colours.backColour);
            scr.locate(t.cursorRow, t.cursorColumn);
        }
        armTalkKeyTraps(s);

        const bool wordList = t.wordListShown == 1;
        const bool recallList = t.macroListShown == 1;
        if (key.empty()) {
            scr.locate(t.cursorRow, t.cursorColumn);
            scr.showCursor(!wordList);
            t.markTyped = 0;
            kb.waitForInput();  // nothing to do until a key or a trap arrives
            continue;
        }
        // A terminal that shifts keys itself delivers the upper symbols; they count as the
        // one-shot shift and the key they are on.
        if (key.size() == 1 && !isLetter(key[0])) {
            if (char base = baseOfShifted(key[0])) {
                s.shift.shiftNext = 1;
                updateCapitals(s);
                key = std::string(1, base);
            }
        }
        const char c = key.size() == 1 ? key[0] : '\0';
        if (key.size() == 1 && c >= '0' && c <= '9') {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            digitKey(s, key);
        } else if (key == ".") {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            periodKey(s);
        } else if (isExtended(key, scan::Home)) {
            if (wordList || recallList) refuse(s, true);
        } else if (isExtended(key, scan::Del)) {
            if (wordList) {
                refuse(s, false);
            } else if (s.settings.memoStored == 1) {
                refuse(s, true);
            }
        } else if (isExtended(key, scan::F1)) {
            return Entry::ShowHelp;
        } else if (key.size() == 2 && key[0] == '\0' &&
                   static_cast<std::uint8_t>(key[1]) >= scan::F2 &&
                   static_cast<std::uint8_t>(key[1]) <= scan::F8) {
            if (wordList || recallList) refuse(s, true);
        } else if (isExtended(key, scan::F9)) {
            if (wordList || recallList) refuse(s, false);
        } else if (isExtended(key, scan::F10)) {
            return Entry::SaveAndQuit;
        } else if (isExtended(key, scan::Ins)) {
            if (wordList) {
                refuse(s, false);
            } else if (s.settings.hand == "R") {
                // For the right hand INS stands in for Alt.
                kb.setTrapOn(Trap::Alt, false);
                if (auto next = openMacroMenuFromTalk(s)) return *next;
            }
        } else if (isExtended(key, scan::Right)) {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            rightArrowKey(s);
        } else if (isExtended(key, scan::Down)) {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            downArrowKey(s);
        } else if (key == keys::Backspace) {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            backspaceKey(s);
        } else if (key == keys::Esc) {
            if (wordList && !recallList) {
                escapeWordList(s);
                continue;
            }
            escapeKey(s);
        } else if (key == keys::Tab) {
            if (auto next = openWordMenuFromTalk(s)) return *next;
        } else if (key == keys::Enter) {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            enterKey(s);
        } else if (key == keys::Space) {
            if (wordList) {
                refuse(s, true);
                continue;
            }
            spaceKey(s);
        } else if (key.size() == 1 && isLetter(c)) {
            if (wordList) {
                refuse(s, false);
                continue;
            }
            letterKey(s, key);
        } else if (key.size() == 1 && isPunctuation(c)) {
            if (wordList) {
                scr.write(key);  // the character is shown before the refusal
                refuse(s, false);
                continue;
            }
            punctuationKey(s, key);
        }
        // Any other key means nothing here.
    }
}

}  // namespace voxline
