// SPDX-License-Identifier: GPL-3.0-or-later
#include "editing/finish_word.hpp"

#include <algorithm>
#include <array>

#include "core/key_reading.hpp"
#include "core/text_case.hpp"
#include "editing/line_speaking.hpp"
#include "editing/macro_expansion.hpp"
#include "predict/model_reading.hpp"
#include "speech/digit_word.hpp"
#include "talk_view/recall_list.hpp"

namespace voxline {

int findMacro(const MacroList& macros, const std::string& word) {
    if (word.empty()) return -1;
    const std::string key = toUpper(word);
    for (std::size_t i = 0; i < macros.size(); ++i)
        if (macros[i].macroKey == key) return static_cast<int>(i);
    return -1;
}

int findExceptionWord(const ExceptionList& words, const std::string& word) {
    if (word.empty()) return -1;
    const std::string key = toUpper(word);
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].word == key) return static_cast<int>(i);
    return -1;
}

namespace {

bool endsWithMark(const std::string& w) {
    return !w.empty() && (w.back() == '.' || w.back() == '?' || w.back() == '!');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The marks that end a word as a blank does: the word before them is looked up, and they
// follow whatever it stands for ("hay," is "hey,").
constexpr std::array<char, 3> wordEndMarks = {',', ';', ':'};

bool endsAWord(char c) {
    return std::find(wordEndMarks.begin(), wordEndMarks.end(), c) != wordEndMarks.end();
}

// Takes the word-ending marks off the end of the word and returns them.
std::string takeWordEnding(std::string& w) {
    std::size_t end = w.size();
    while (end > 1 && endsAWord(w[end - 1])) --end;
    std::string ending = w.substr(end);
    w.resize(end);
    return ending;
}

// A number ("12", "$5", "12:30") is read by the number rules, never looked up.
bool isNumberWord(const std::string& w) {
    return std::any_of(w.begin(), w.end(), isDigit) && std::none_of(w.begin(), w.end(), isLetter);
}

// Decides what the word is: "I", a macro, a corrected word, or either through the plural rule.
void classifyWord(Session& s, const std::string& copy, const std::string& ending) {
    TalkState& t = s.talk;
    std::string& w = t.currentWord;
    if (isNumberWord(w)) {
        if (endsWithMark(copy)) waitKeyRelease(s);
        return;
    }
    if (w == "i" || w == "I") {
        w = "I";
        t.firstCapital = 0;
        t.wordMatched = 1;
        // The typed letter becomes a capital where it stands.
        TextScreen& scr = s.io.screen;
        const int row = scr.cursorRow(), col = scr.cursorColumn();
        scr.locate(t.wordStartRow, t.wordStartColumn);
        scr.write("I");
        scr.locate(row, col);
        return;
    }
    if (int m = findMacro(s.macros, w); m >= 0) {
        t.wordMatched = 1;
        t.matchedMacro = m;
        expandMacro(s, m, false, ending);
        return;
    }
    if (int e = findExceptionWord(s.words, w); e >= 0) {
        tones::recognitionTone(s);
        t.wordMatched = 1;
        t.matchedWord = e;
        if (!t.sentenceMark.empty() && t.cursorColumn < 70) ++t.cursorColumn;
        return;
    }
    if (w == "S") return;
    if (w.empty() || (w.back() != 's' && w.back() != 'S')) {
        if (endsWithMark(copy)) waitKeyRelease(s);
        return;
    }
    const char finalS = w.back();
    w.pop_back();
    if (int m = findMacro(s.macros, w); m >= 0) {
        t.wordMatched = 1;
        t.pluralNote = 1;
        t.matchedMacro = m;
        t.trailingBlank = 1;
        expandMacro(s, m, true, ending);
        return;
    }
    if (int e = findExceptionWord(s.words, w); e >= 0) {
        tones::recognitionTone(s);
        if (!t.sentenceMark.empty()) ++t.cursorColumn;
        t.wordMatched = 1;
        t.pluralNote = 1;
        t.matchedWord = e;
        t.trailingBlank = 1;
        return;
    }
    w.push_back(finalS);
}

void clearWordValues(TalkState& t) {
    t.padCount = 0;
    t.markTyped = 0;  // a burst of keys brings the next word before any pass without a key
    t.wordMatched = 0;
    t.pluralNote = 0;
    t.matchedMacro = -1;
    t.matchedWord = -1;
}

}  // namespace

void finishWord(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    const std::string copy = t.currentWord;
    if (t.currentWord.size() > 1) t.currentWord.pop_back();
    const std::string ending = takeWordEnding(t.currentWord);
    t.matchedMacro = -1;
    t.matchedWord = -1;
    classifyWord(s, copy, ending);

    const std::string plural = t.pluralNote ? "s" : "";
    // A sign only shown (":") is written and not spoken.
    const std::string tail = spokenDigitWord(ending) + t.sentenceMark + " ";
    const std::string shownTail = ending + t.sentenceMark + " ";
    std::string spoken, shown;
    if (t.matchedWord >= 0) {
        const ExceptionWord& e = s.words[static_cast<std::size_t>(t.matchedWord)];
        spoken = toLower(e.phoneticSpelling) + plural + tail;
        shown = toLower(e.word) + plural + shownTail;
    } else if (t.matchedMacro >= 0) {
        const Macro& m = s.macros[static_cast<std::size_t>(t.matchedMacro)];
        spoken = m.spokenForm + plural + tail;
        shown = m.phrase + plural + shownTail;
        t.lastMacroKey = m.macroKey;
    } else if (t.currentWord == ".") {
        spoken = shown = ".";
    } else if (t.speakNow == 1 && t.blankAfterTakenWord == 1 && copy == std::string(1, '\0')) {
        // ENTER after a taken word: the word's own blank stands already.
    } else {
        // The word is written as typed; its numbers and signs are spoken in words, except for
        // digits typed while the recall list is shown, which go as typed.
        shown = t.currentWord + shownTail;
        spoken = spokenDigitWord(t.currentWord, t.macroListShown == 0) + tail;
        if (!t.sentenceMark.empty() && t.cursorColumn < 70) ++t.cursorColumn;
    }
    t.firstCapital = 0;
    if (t.macroListShown == 1) {
        // The list rows below the word go now; the list itself is closed below.
        clearListRowsBelow(s, t.cursorRow);
        scr.setWindow(std::min(t.cursorRow, 15), 15);
        scr.locate(t.cursorRow, t.cursorColumn);
    }

    if (!(t.lineHasText == 0 && t.wordMatched == 0)) {
        const std::string pad(static_cast<std::size_t>(std::max(t.padCount, 0)), '\0');
        t.talkLine += pad;
        t.displayLine += pad;
        const FinishedWord w{t.talkLine.size(), t.displayLine.size(), 0, 0};
        t.talkLine += spoken;
        t.displayLine += shown;
        t.finishedWords.push_back(
            {w.talkFrom, w.displayFrom, t.talkLine.size(), t.displayLine.size()});
    }
    t.demoWait = demoWaitFor(t.talkLine.size());
    t.sentenceMark.clear();

    if (t.speakNow == 0) {
        t.currentWord.clear();
        if (t.macroListShown == 1) closeRecallList(s);
        scr.setWindow(1, 15);
        if (t.cursorRow > 15) {
            // A word that ended past the last column of row 15: row 15 is blanked and reused.
            scr.setWindow(15, 15);
            scr.clearWindow();
            scr.setWindow(1, 15);
            t.cursorRow = 15;
        }
        scr.locate(t.cursorRow, t.cursorColumn);
        scr.showCursor(true);
        t.macroListShown = 0;
        clearWordValues(t);
        waitKeyRelease(s);
        return;
    }
    // A line typed anew teaches the user's words; ENTER again repeats it and teaches nothing.
    if (s.prediction.on && t.lineHasText == 1) learnLine(s.prediction, t.displayLine);
    speakTalkLine(s);
    t.newLinePending = 1;
    t.lineHasText = 0;
    t.currentWord.clear();
    t.speakNow = 0;
    clearWordValues(t);
}

}  // namespace voxline
