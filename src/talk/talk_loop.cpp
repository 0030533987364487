// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <system_error>

#include "core/key_reading.hpp"
#include "core/key_traps.hpp"
#include "core/text_case.hpp"
#include "editing/line_editor.hpp"
#include "platform/signal_free_thread.hpp"
#include "speech/time_display.hpp"
#include "speech/utterance.hpp"
#include "talk/instant_talk_keys.hpp"
#include "talk/memo.hpp"
#include "talk/menu_openings.hpp"
#include "talk/talk_screen.hpp"
#include "talk/talk_traps.hpp"
#include "talk_view/recall_list.hpp"
#include "talk_view/status_line.hpp"
#include "talk_view/suggestion_bar.hpp"
#include "talk_view/suggestion_slots.hpp"
#include "talk_view/word_list.hpp"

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

// "!" and "?" from the shifted rows end the sentence.
void sentenceEnd(Session& s, const std::string& mark) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.capitaliseNext = 1;
    t.trailingBlank = 1;
    t.markTyped = 1;
    t.sentenceMark = mark;
    t.speakNow = 0;
    if (t.macroListShown == 0 && s.shift.capitalsOn == 1) stepOverBlank(scr);
    if (t.macroListShown == 1) {
        // The list rows go at once; the memo bar on row 24 stays. Clearing them moves the
        // cursor into the cleared rows, so it goes back to the mark, where the word is expanded.
        const int row = scr.cursorRow(), column = scr.cursorColumn();
        const bool wrap = scr.wrapPending();
        clearListRowsBelow(s, row);
        scr.setWindow(std::min(row, 15), 15);
        scr.setColours(s.colours.textColour, s.colours.backColour);
        // After a mark at column 80 the blank is the first column of the next row.
        if (wrap) {
            scr.locate(row + 1, 1);
        } else {
            scr.locate(row, column);
            stepOverBlank(scr);
        }
    }
}

void useUpShift(Session& s) {
    s.shift.shiftNext = 0;
    updateCapitals(s);
}

// A key of the digit row or the punctuation keys. Unshifted it is written as it is; with the
// one-shot shift its upper symbol is written. Either way it is part of the word as typed; the
// word's end decides how it is spoken.
std::string shiftedRowKey(Session& s, const std::string& key) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (s.shift.shiftNext == 0) {
        scr.write(key);
        return key;
    }
    const std::string sym(1, upperSymbol(key[0]));
    if (sym == "!" || sym == "?") {
        scr.write(sym);
        ++t.cursorColumn;  // the talk cursor stands after the written mark
        sentenceEnd(s, sym);
        return sym;
    }
    scr.write(sym);
    return sym;
}

void digitKey(Session& s, const std::string& typed) {
    const bool shifted = s.shift.shiftNext == 1;
    const std::string key = shiftedRowKey(s, typed);
    useUpShift(s);
    addKeyToWord(s, key, shifted);
}

void periodKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    if (s.shift.shiftNext == 1) {
        // The upper symbol ">" is an ordinary character of the word, wherever it is typed.
        // It ends no sentence, so the next letter is shown as it will be spoken: the capital the
        // shift promised goes with the symbol.
        scr.write(">");
        t.capitaliseNext = s.shift.capitaliseBeforeShift;
        useUpShift(s);
        addKeyToWord(s, ">", true);
        return;
    }
    t.capitaliseNext = 1;
    t.trailingBlank = 1;
    t.markTyped = 1;
    t.sentenceMark.assign(1, '.');
    t.speakNow = 0;
    // Written at every column: from column 70 on the word and its mark then move to the next row
    // together.
    scr.write(".");
    ++t.cursorColumn;  // the talk cursor stands after the mark, the blank follows
    stepOverBlank(scr);
    addKeyToWord(s, ".");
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
        // The capital is written over it by the word's tail; the shift makes sure it will be,
        // even when BACKSPACE took the capitalisation back after the shift.
        scr.write(key);
        t.capitaliseNext = 1;
        useUpShift(s);
    }
    addKeyToWord(s, key);
}

void punctuationKey(Session& s, const std::string& typed) {
    const bool shifted = s.shift.shiftNext == 1;
    const std::string key = shiftedRowKey(s, typed);
    useUpShift(s);
    addKeyToWord(s, key, shifted);
}

void enterKey(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    t.speakNow = 1;
    if (t.lineHasText == 1) scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
    tones::spaceClick(s);
    if (t.macroListShown == 1) {
        clearListRowsBelow(s, t.cursorRow);
        scr.setWindow(std::min(t.cursorRow, 15), 15);
        scr.locate(t.cursorRow, t.cursorColumn + 1);
        t.capitaliseNext = 1;
    }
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
    if (blankBetweenWords(s)) return;
    addKeyToWord(s, blankMarker);
}

// DOWN ARROW goes on at the start of the next row. A word being typed ends there as at a
// blank, so that the word shown is the word spoken.
void downArrowKey(Session& s) {
    s.talk.speakNow = 0;
    waitKeyRelease(s);
    if (!s.talk.currentWord.empty()) addKeyToWord(s, blankMarker);
    nextTalkRow(s);
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isPunctuation(char c) {
    return c == '/' || c == ';' || c == '=' || c == '[' || c == ']' || c == ',' || c == '\'' ||
           c == '-' || c == '\\' || c == '`';
}
bool isInstantKey(const std::string& k) {
    return k.size() == 2 && k[0] == '\0' && static_cast<std::uint8_t>(k[1]) >= scan::F2 &&
           static_cast<std::uint8_t>(k[1]) <= scan::F8;
}

// The text before the cursor that the suggestions complete: the line so far, unless the next
// key starts a new one, and the word being typed.
std::string pastText(const Session& s) {
    const TalkState& t = s.talk;
    std::string past = t.newLinePending == 1 ? std::string() : t.displayLine;
    std::replace(past.begin(), past.end(), '\0', ' ');
    if (!past.empty() && past.back() != ' ') past += ' ';
    return past + t.currentWord;
}

// Shows the suggestions for the text as it stands, unless they are on the screen already. The
// keys typed so far are drawn first: the suggestions are made only when no key follows within a
// millisecond, so that they never hold up the echo of a key.
// Waits for the general model's lookup under way, looking for keys every quarter of a
// millisecond; false when a key came first, which is answered at once while the lookup goes on.
bool lookupEnded(Session& s) {
    std::future<std::vector<std::string>>& lookup = s.prediction.generalLookup;
    // A lookup deferred (no thread could be had) runs at its get().
    while (lookup.valid() &&
           lookup.wait_for(std::chrono::microseconds(250)) == std::future_status::timeout)
        if (s.io.keyboard.waitKeyOrTimeout(0)) return false;
    return true;
}

void refreshSuggestions(Session& s) {
    Prediction& p = s.prediction;
    if (!p.on) return;
    // While the left hand's key may still replace the word it took, the bar it chose from stays.
    if (s.takenSuggestion) {
        p.shown = s.takenSuggestion->bar;
        if (!suggestionsShown(s, p.shown)) drawSuggestions(s, p.shown);
        return;
    }
    const std::string past = pastText(s);
    // Only what a key can take is shown: with the corrected-words list up, the keys beep.
    if (s.talk.wordListShown == 1) {
        if (p.shown.empty() && suggestionsShown(s, p.shown)) return;
        p.shown.clear();
        p.shownFor = Prediction::blanked;
        drawSuggestions(s, p.shown);
        return;
    }
    if (past == p.shownFor) {
        // The same text: a bar wiped since (by a memo bar, a list or a screen left) is drawn
        // again before the screen is next written, so that it never shows blank in between.
        if (!suggestionsShown(s, p.shown)) drawSuggestions(s, p.shown);
        return;
    }
    // Keys typed in a burst come before the suggestions; a bar wiped since is not left blank
    // for the screen's next writing.
    if (suggestionsShown(s, p.shown) && s.io.keyboard.waitKeyOrTimeout(1)) return;
    std::vector<std::string> general;
    if (p.general) {
        // One lookup at a time; one made for a text since changed is dropped.
        if (!lookupEnded(s)) return;
        if (p.generalLookup.valid() && p.generalFor != past) p.generalLookup.get();
        if (!p.generalLookup.valid()) {
            p.generalFor = past;
            const auto lookUp = [model = p.general.get(), asked = generalPast(p, past)] {
                return model->suggest(asked, maxSuggestions * 3);
            };
            try {
                // The thread takes no signals: they are the main thread's.
                p.generalLookup =
                    withEverySignalBlocked([&] { return std::async(std::launch::async, lookUp); });
            } catch (const std::system_error&) {
                p.generalLookup = std::async(std::launch::deferred, lookUp);
            }
            if (!lookupEnded(s)) return;
        }
        general = p.generalLookup.get();
    }
    // The same words as in rank order, but those on the bar already stay where they stand.
    p.shown = keepSlots(p.shown, suggestionsThatFit(suggestWords(p, past, maxSuggestions, &general),
                                                    barCaption(s)));
    p.shownFor = past;
    drawSuggestions(s, p.shown);
}

// How a key is refused in the current state.
enum class Refusal { None, Beep, BeepAndRelease };

bool lists(const Session& s) {
    return s.talk.wordListShown == 1 || s.talk.macroListShown == 1;
}
Refusal never(const Session&) {
    return Refusal::None;
}
Refusal typingRefused(const Session& s) {
    return s.talk.wordListShown == 1 ? Refusal::Beep : Refusal::None;
}
Refusal listsRefuse(const Session& s) {
    return lists(s) ? Refusal::Beep : Refusal::None;
}
Refusal listsRefuseWithRelease(const Session& s) {
    return lists(s) ? Refusal::BeepAndRelease : Refusal::None;
}
Refusal spaceRefused(const Session& s) {
    return s.talk.wordListShown == 1 ? Refusal::BeepAndRelease : Refusal::None;
}
// The prediction keys mean nothing while prediction is off; on, they type.
Refusal predictionRefused(const Session& s) {
    return s.prediction.on ? typingRefused(s) : Refusal::None;
}
Refusal tabRefused(const Session& s) {
    const bool refused =
        s.memo.memoShown == 1 || s.talk.macroMenuUsed == 1 || s.talk.macroListShown == 1;
    return refused ? Refusal::BeepAndRelease : Refusal::None;
}

// A key's action; Entry::TalkLoop goes on with the next pass.
using Action = Entry (*)(Session&, const std::string& key);

template <void (*F)(Session&)>
Entry plain(Session& s, const std::string&) {
    F(s);
    return Entry::TalkLoop;
}
template <void (*F)(Session&, const std::string&)>
Entry withKey(Session& s, const std::string& key) {
    F(s, key);
    return Entry::TalkLoop;
}
Entry delAction(Session& s, const std::string&) {
    return delKey(s);
}
Entry escAction(Session& s, const std::string&) {
    if (s.talk.wordListShown == 1 && s.talk.macroListShown == 0) {
        escapeWordList(s);
        return Entry::TalkLoop;
    }
    return escapeKey(s);
}
Entry help(Session&, const std::string&) {
    return Entry::ShowHelp;
}
Entry quit(Session&, const std::string&) {
    return Entry::SaveAndQuit;
}
Entry instantKey(Session& s, const std::string& key) {
    const int n = static_cast<std::uint8_t>(key[1]) - scan::F1 + 1;
    speakInstantKey(s, "F" + std::to_string(n));
    return Entry::TalkLoop;
}
Entry insAction(Session& s, const std::string&) {
    // For the right hand INS stands in for Alt.
    if (s.settings.hand != "R") return Entry::TalkLoop;
    s.io.keyboard.setTrapOn(Trap::Alt, false);
    return openMacroMenuFromTalk(s).value_or(Entry::TalkLoop);
}
Entry tabAction(Session& s, const std::string&) {
    return openWordMenuFromTalk(s).value_or(Entry::TalkLoop);
}

Entry dispatchKey(Session& s, const std::string& key);

// What every pass of the loop does before it handles a key: the talk cursor and the start of
// the word follow the screen's cursor.
void startKeyPass(Session& s) {
    TalkState& t = s.talk;
    TextScreen& scr = s.io.screen;
    // Text that filled its row to column 80 goes on at the start of the next row.
    if (scr.wrapPending()) scr.lineEnd();
    t.cursorRow = scr.cursorRow();
    t.cursorColumn = scr.cursorColumn();
    if (t.currentWord.empty()) {
        // A word's first key: the wrap of the word moves what is shown from here on.
        t.wordStartRow = t.cursorRow;
        t.wordStartColumn = t.cursorColumn;
    }
    scr.setColours(s.colours.textColour, s.colours.backColour);
}

int suggestionSlot(const std::string& key) {
    for (std::size_t i = 0; i < suggestionKeys.size(); ++i)
        if (isExtended(key, suggestionKeys[i].scanCode)) return static_cast<int>(i);
    return -1;
}
bool isSuggestionKey(const std::string& k) {
    return suggestionSlot(k) >= 0;
}

// Whether the key takes a suggestion: one of the suggestion keys, or the left hand's key.
bool takesSuggestion(const Session& s, const std::string& key) {
    return isSuggestionKey(key) || isLeftHandSuggestionKey(s, key);
}

// A suggestion's word is typed key by key, as the user would type it, and ended with SPACE, so
// that everything that applies to a typed word applies. Keys that came before the suggestions
// were drawn may have changed the word: the word is typed only while it still completes what
// stands typed. Nothing when it does not.
std::optional<Entry> typeSuggestion(Session& s, const std::string& word) {
    const WordPlace place = wordPlace(pastText(s));
    if (!place.predictable || word.size() <= place.prefix.size() ||
        word.compare(0, place.prefix.size(), place.prefix) != 0)
        return std::nullopt;
    std::string strokes = word.substr(place.prefix.size()) + keys::Space;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        // Each key gets the pass the loop gives a typed key; the first has had it already.
        if (i > 0) startKeyPass(s);
        const Entry next = dispatchKey(s, std::string(1, strokes[i]));
        if (next != Entry::TalkLoop) return next;
    }
    s.talk.blankAfterTakenWord = 1;
    return Entry::TalkLoop;
}

// Puts the word in the given place of the bar into the line in place of the one the left hand's
// key took: the line, the shift and the screen go back to what they were before it, and the word
// is typed from there; in the place after the last, what was typed stands again. The first choice
// keeps what stood before it.
Entry chooseFromBar(Session& s, std::size_t slot) {
    std::optional<TakenSuggestion>& taken = s.takenSuggestion;
    if (taken) {
        s.talk = taken->talk;
        s.shift = taken->shift;
        s.io.screen.restore(taken->screen, 1, 23);
    } else {
        taken = TakenSuggestion{s.prediction.shown, slot, s.talk, s.shift, s.io.screen};
    }
    taken->slot = slot;
    s.prediction.shown = taken->bar;
    if (slot >= taken->bar.size()) return Entry::TalkLoop;
    const std::optional<Entry> next = typeSuggestion(s, taken->bar[slot]);
    if (!next || *next != Entry::TalkLoop) taken.reset();
    return next.value_or(Entry::TalkLoop);
}

// Takes the word in the given place of the bar, or after F12 takes it out of the model. While the
// left hand's key may replace the word it took, the word chosen replaces it.
Entry takeFromBar(Session& s, std::size_t slot) {
    Prediction& p = s.prediction;
    if (!p.on || slot >= p.shown.size() || p.shown[slot].empty()) return Entry::TalkLoop;
    if (p.forgetNext) {
        p.forgetNext = false;
        p.undoable = p.model.forget(p.shown[slot]);
        p.shownFor = Prediction::blanked;
        s.takenSuggestion.reset();
        return Entry::TalkLoop;
    }
    if (s.takenSuggestion) return chooseFromBar(s, slot);
    return typeSuggestion(s, p.shown[slot]).value_or(Entry::TalkLoop);
}

Entry takeSuggestion(Session& s, const std::string& key) {
    return takeFromBar(s, static_cast<std::size_t>(suggestionSlot(key)));
}

// The place of the first word on the bar after the place from (from the start for npos), or the
// bar's size when no word follows; slots without a word are passed over.
std::size_t nextWordPlace(const std::vector<std::string>& bar, std::size_t from) {
    for (std::size_t i = from == std::string::npos ? 0 : from + 1; i < bar.size(); ++i)
        if (!bar[i].empty()) return i;
    return bar.size();
}

// The left hand's key: the first suggestion, then each next word of the same bar in its place,
// then what was typed, and round again.
Entry leftHandSuggestion(Session& s, const std::string&) {
    Prediction& p = s.prediction;
    const std::size_t first = nextWordPlace(p.shown, std::string::npos);
    if (p.forgetNext || first >= p.shown.size()) return takeFromBar(s, first);
    if (!s.takenSuggestion) return chooseFromBar(s, first);
    const TakenSuggestion& taken = *s.takenSuggestion;
    // After what was typed, the first word again.
    const std::size_t at = taken.slot >= taken.bar.size() ? std::string::npos : taken.slot;
    return chooseFromBar(s, nextWordPlace(taken.bar, at));
}

// F12 arms the next suggestion key to take its word out; F12 again disarms it. Right after a
// word was taken out, F12 puts it back.
Entry forgetAction(Session& s, const std::string&) {
    Prediction& p = s.prediction;
    if (!p.on) return Entry::TalkLoop;
    if (p.undoable) {
        p.model.restore(*p.undoable);
        p.undoable.reset();
        p.shownFor = Prediction::blanked;
        return Entry::TalkLoop;
    }
    p.forgetNext = !p.forgetNext && !p.shown.empty();
    p.shownFor = Prediction::blanked;
    return Entry::TalkLoop;
}

// The stop key: the voice falls silent and forgets what was queued; the line stays on the
// screen and in the talk line, so ENTER says it again.
Entry stopAction(Session& s, const std::string&) {
    s.io.link.stopSpeaking();
    return Entry::TalkLoop;
}

struct KeyRow {
    bool (*matches)(const Session& s, const std::string& key);
    Refusal (*refusal)(const Session& s);
    Action action;
    bool shownBeforeRefusal = false;  // the character is written before the beep
};

template <std::uint8_t Code>
bool extended(const Session&, const std::string& k) {
    return isExtended(k, Code);
}
template <const std::string* Key>
bool is(const Session&, const std::string& k) {
    return k == *Key;
}
template <bool (*F)(const std::string&)>
bool keyOnly(const Session&, const std::string& k) {
    return F(k);
}
const std::string period = ".";

// The keys of the talk screen, checked in this order; the first that matches is used.
const std::array<KeyRow, 22> keyTable = {{
    {[](const Session&, const std::string& k) {
         return k.size() == 1 && k[0] >= '0' && k[0] <= '9';
     },
     typingRefused, withKey<digitKey>},
    {is<&period>, typingRefused, plain<periodKey>},
    {extended<scan::Home>, listsRefuseWithRelease, plain<homeKey>},
    {extended<scan::Del>, typingRefused, delAction},
    {extended<scan::F1>, never, help},
    {keyOnly<isInstantKey>, listsRefuseWithRelease, instantKey},
    {extended<scan::F9>, listsRefuse, plain<timeKey>},
    {extended<scan::F10>, never, quit},
    {extended<scan::Ins>, typingRefused, insAction},
    {extended<scan::Right>, typingRefused, plain<rightArrowKey>},
    {extended<scan::Down>, typingRefused, plain<downArrowKey>},
    {is<&keys::Backspace>, typingRefused, plain<backspaceKey>},
    {is<&keys::Esc>, never, escAction},
    {is<&keys::Tab>, tabRefused, tabAction},
    {is<&keys::Enter>, typingRefused, plain<enterKey>},
    {is<&keys::Space>, spaceRefused, plain<spaceKey>},
    {[](const Session&, const std::string& k) { return k.size() == 1 && isLetter(k[0]); },
     typingRefused, withKey<letterKey>},
    {isLeftHandSuggestionKey, predictionRefused, leftHandSuggestion},
    {[](const Session&, const std::string& k) { return k.size() == 1 && isPunctuation(k[0]); },
     typingRefused, withKey<punctuationKey>, true},
    {keyOnly<isSuggestionKey>, predictionRefused, takeSuggestion},
    {extended<forgetKey>, predictionRefused, forgetAction},
    {extended<stopKey>, never, stopAction},
}};

Entry dispatchKey(Session& s, const std::string& key) {
    const bool suggestion = takesSuggestion(s, key);
    if (!suggestion && !isExtended(key, forgetKey)) s.prediction.forgetNext = false;
    // The undo lasts until the next key.
    if (!isExtended(key, forgetKey) && !(suggestion && s.prediction.forgetNext))
        s.prediction.undoable.reset();
    for (const KeyRow& row : keyTable) {
        if (!row.matches(s, key)) continue;
        const Refusal r = row.refusal(s);
        if (r != Refusal::None) {
            if (row.shownBeforeRefusal) s.io.screen.write(key);
            s.io.speaker.beep();
            if (r == Refusal::BeepAndRelease) waitKeyRelease(s);
            return Entry::TalkLoop;
        }
        const Entry next = row.action(s, key);
        // Only ENTER straight after a taken word finds the word's blank standing alone.
        if (row.action != takeSuggestion && row.action != leftHandSuggestion)
            s.talk.blankAfterTakenWord = 0;
        return next;
    }
    // Any other key means nothing here.
    s.talk.blankAfterTakenWord = 0;
    return Entry::TalkLoop;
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

        // From the queue: when it is empty the loop sleeps in waitForInput() below, which takes
        // whatever arrives, so a key typed alone costs no look at the terminal that finds nothing.
        std::string key = takeQueuedKey(s);
        startKeyPass(s);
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

        if (key.empty()) {
            scr.locate(t.cursorRow, t.cursorColumn);
            scr.showCursor(t.wordListShown == 0);
            refreshSuggestions(s);
            showLateNotice(s);
            t.markTyped = 0;
            kb.waitForInput();  // nothing to do until a key or a trap arrives
            continue;
        }
        // A terminal that shifts keys itself delivers the upper symbols; they count as the
        // one-shot shift and the key they are on.
        if (key.size() == 1 && !isLetter(key[0])) {
            if (char base = baseOfShifted(key[0])) {
                s.shift.shiftNext = 1;
                s.shift.capitaliseBeforeShift = t.capitaliseNext;
                updateCapitals(s);
                key = std::string(1, base);
            }
        }
        // Any other key leaves the word the left hand's key took as it stands.
        if (!takesSuggestion(s, key)) s.takenSuggestion.reset();
        const Entry next = dispatchKey(s, key);
        if (next != Entry::TalkLoop) return next;
    }
}

}  // namespace voxline
