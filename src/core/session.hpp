// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// All state of one program run, in plain records. Passed by reference; there are no globals.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/port_answers.hpp"
#include "core/settings.hpp"
#include "core/speech_choices.hpp"
#include "core/vocabulary_files.hpp"
#include "platform/folder_lock.hpp"
#include "predict/model_file.hpp"
#include "predict/prediction.hpp"

namespace voxline {

// The line being typed and the word being typed, on the talk screen.
// Where a finished word stands in the two line texts: from its first character (after the blank
// markers of a wrap) to the end of the texts as the word left them.
struct FinishedWord {
    std::size_t talkFrom = 0, displayFrom = 0, talkTo = 0, displayTo = 0;
};

// The talk area's rows down to the line's row, kept while another view covers them, with the
// cursor and the word being typed, so that the line comes back where it was.
struct CoveredLine {
    std::vector<std::string> rows;
    int row = 1, column = 1;
    std::string word;
};

struct TalkState {
    std::string currentWord;  // as typed, every sign shown with it included
    std::string talkLine;     // what the synthesizer is sent; NUL marks a blank column
    std::string displayLine;  // what the words stand for in writing
    std::vector<FinishedWord> finishedWords;  // the line's words, for BACKSPACE to take back
    std::optional<CoveredLine> covered;       // while a list or a screen covers the line
    std::string sentenceMark;
    int speakNow = 0;
    int lineHasText = 0;
    int newLinePending = 0;
    int capitaliseNext = 0;
    int trailingBlank = 0;
    int markTyped = 0;
    int padCount = 0;
    int firstCapital = 0;
    int wordMatched = 0;
    int pluralNote = 0;                         // the word matched through the plural rule
    int matchedMacro = -1;                      // index into the macro list, or -1
    int matchedWord = -1;                       // index into the corrected-words list, or -1
    int wordStartRow = 1, wordStartColumn = 1;  // where the word's first character is shown
    int cursorRow = 1, cursorColumn = 1;
    int savedRow = 1, savedColumn = 1;
    int discardFirstKey = 0;
    int macroListShown = 0;
    int wordListShown = 0;
    int helpContext = 0;
    int demoWait = 3;          // seconds the demonstration display of a line stays
    std::string lastMacroKey;  // the macro key last tried by the word end
    std::string macroPrefill;  // the current word in small letters, for the macro menu
    int macroMenuUsed = 0;
    // The last key was the blank that a suggestion key typed after its word: ENTER then ends
    // the line as it would right after the word, with no blank of its own.
    int blankAfterTakenWord = 0;
};

// The macro menu's working state; savedPrefill carries over from one visit to the next.
struct MacroMenuState {
    std::string entryKey;  // in capitals
    std::string entryPhrase;
    std::string entrySpokenForm;
    std::string typedWord;  // as the keyboard delivered it
    std::string typedWordPhrase, typedWordSpoken;
    // Where each finished word of the phrase starts in the two forms, for BACKSPACE to take back.
    struct PhraseWord {
        std::size_t phraseFrom, spokenFrom;
    };
    std::vector<PhraseWord> phraseWords;
    int joinNext = 0;  // RIGHT ARROW: the next words are added without a blank
    int phraseComplete = 0;
    int foundIndex = -1;  // 0-based index of the macro whose key is entryKey
    std::string savedPrefill;
    bool changing = false;  // Change removed the old entry in this visit
};

// The corrected-words menu's working state; entryWord survives ESC at the choice prompt.
struct WordMenuState {
    std::string entryWord;  // in capitals
    std::string entryPhonetic;
    int foundIndex = -1;  // 0-based
    bool changing = false;
};

struct ShiftState {
    int shiftNext = 0;
    int capitaliseBeforeShift = 0;  // capitaliseNext as it was before the one-shot shift
    int capsLockOn = 0;
    int capitalsOn = 0;
};

// A word taken with the left hand's suggestion key, which the same key may still replace by the
// next word of the bar: the bar, the word's place on it, and the talk line, the shift and the
// screen as they stood before the word was taken, so that the next word is typed from there.
struct TakenSuggestion {
    std::vector<std::string> bar;
    std::size_t slot = 0;  // bar.size() while what was typed stands again
    TalkState talk;
    ShiftState shift;
    TextScreen screen;
};

struct MemoState {
    int memoShown = 0;
    int memoSaveRequest = 0;
};

// The five parts of the port description shown on the configuration screen: empty until a port
// answer is given. The demonstration, which never has answers, shows blanks in their place.
struct SettingsTexts {
    std::string baud, port, parity, dataBits, stopBits;
    static SettingsTexts demoBlanks() { return {"    ", " ", " ", " ", " "}; }
};

// The configuration screen's texts for the settings box. A text changes only when its setting
// holds a value it knows; until then it keeps what it had, empty at first.
struct ConfigTexts {
    std::string feedback, macroMenu, hand, typomatic;
    std::string colorMark, whiteOnBlackMark, blackOnWhiteMark;  // the active scheme's name
};

struct Session {
    Session(Platform& p) : io(p) {}

    Platform& io;
    bool demoMode = false;
    Settings settings;
    Colours colours;
    int beepFlag = 0;
    ExceptionList words;
    MacroList macros;
    bool settingsLoaded = false;  // the settings are in memory and may be written back
    bool listsLoaded = false;     // both lists are in memory; a restart after a time-out keeps them
    TalkState talk;
    ShiftState shift;
    MemoState memo;
    MacroMenuState macroMenu;
    WordMenuState wordMenu;
    PortAnswers portAnswers;
    SettingsTexts settingsTexts;
    int fileBeingLoaded = 2;
    int returnToConfiguration = 0;
    // The configuration screen.
    ConfigTexts configTexts;
    bool row25Notice = false;   // row 25 holds a note; the next key brings the status line back
    std::string startupNotice;  // a note for row 25 when the talk screen first comes up
    // Notes from the start (front-end, sound, voice): one that fits becomes the row 25 note,
    // more are shown on the notice pages after the files are read.
    std::vector<std::string> startupNotices;
    // A note found while the start went on (the sound device is set up in the background).
    // Never waits: nothing while the answer is still to come, then the note, empty if none.
    // Asked when the files are read, when the talk screen comes up and after each key until
    // it has answered.
    std::function<std::optional<std::string>()> lateNotice;
    // This copy's claim on dataDir, held for the whole run.
    FolderLock folderLock;
    // Where the files go when the program must end and its own folder cannot take them.
    std::filesystem::path rescueDir;
    bool saveRefused = false;  // an F10 found the folder refusing a file; the next F10 rescues
    // The voice, its rate and volume and prediction as the user chose them, and which of them
    // the environment holds for this run.
    ChoicesInForce choices;
    int choiceLine = 0;  // the configuration screen's line of them that the arrows change
    // Word prediction; off unless the user turned it on.
    Prediction prediction;
    // The left hand's suggestion key took a word that it may still replace.
    std::optional<TakenSuggestion> takenSuggestion;
    int exitStatus = 0;
    std::string exitMessage;  // shown after the terminal is restored

    std::filesystem::path settingsPath() const { return io.dataDir / "Voxline.cfg"; }
    std::filesystem::path wordPath() const { return io.dataDir / "Word.dic"; }
    std::filesystem::path macroPath() const { return io.dataDir / "Macro.Lst"; }
    std::filesystem::path choicesPath() const { return io.dataDir / choicesFileName; }
    std::filesystem::path modelPath() const { return io.dataDir / modelFileName; }
};

}  // namespace voxline
