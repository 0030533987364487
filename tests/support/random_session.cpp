// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/random_session.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "lifecycle/save_and_quit.hpp"
#include "platform/errors.hpp"

namespace voxline::testing {

namespace {

namespace fs = std::filesystem;

// Every key the program knows, the shift-state keys alone, held with a key, auto-repeated and
// let go without a press, and keys that mean nothing. Letters come more often, as in typing.
const std::vector<std::string>& everyKey() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (char c = 'a'; c <= 'z'; ++c) k.emplace_back(1, c);
        for (const char* word : {"e", "t", "a", "o", "s", "i", "n", "wine", "the", "ts"})
            k.emplace_back(word);
        for (char c = '0'; c <= '9'; ++c) k.emplace_back(1, c);
        for (const char* p : {".", ",", "/", ";", "=", "[", "]", "'", "-",    "\\",
                              "`", "A", "Z", "!", "?", "@", "+", "X", "\x01", "~"})
            k.emplace_back(p);
        for (const char* n :
             {"<space>", "<space>", "<space>", "<space>", "<enter>", "<enter>", "<bs>",   "<bs>",
              "<esc>",   "<tab>",   "<lt>",    "<f1>",    "<f2>",    "<f3>",    "<f4>",   "<f5>",
              "<f6>",    "<f7>",    "<f8>",    "<f9>",    "<f11>",   "<f12>",   "<home>", "<del>",
              "<ins>",   "<right>", "<down>",  "<left>",  "<up>",    "<end>",   "<pgup>", "<pgdn>"})
            k.emplace_back(n);
        for (const char* t : {"<lshift>", "<rshift>", "<ctrl>", "<rctrl>", "<alt>", "<ralt>",
                              "<caps>", "<numlock>", "<lshift>", "<rshift>", "<ctrl>", "<alt>"})
            k.emplace_back(t);
        for (const char* h :
             {"<lshift:down>a<lshift:up>", "<ctrl:down>c<ctrl:up>", "<alt:down>x<alt:up>",
              "<lshift:down><rshift><lshift:up>", "<s-a>", "<s-1>", "<s-/>", "<c-a>", "<c-[>",
              "<a-x>", "<a:down><a:repeat><a:repeat><a:up>", "<space:repeat>", "<enter:repeat>",
              "<lshift:up>", "<caps:down>", "<caps:up>", "<ctrl:down>", "<ctrl:up>"})
            k.emplace_back(h);
        return k;
    }();
    return keys;
}

// The rare events behind the prefix byte. "#" marks what is no key but a change of the
// platform: the synthesizer stops answering, its port disappears, or a paste of more keys than
// the key queue holds arrives in one read.
const std::vector<std::string>& rareEvents() {
    static const std::vector<std::string> events = {"<f10>",        "<f10>",       "<pause:3s>",
                                                    "<pause:200>",  "<pause:10s>", "#timeout",
                                                    "#unavailable", "<f10><f10>",  "#burst"};
    return events;
}

struct Broken {
    std::string what;
};

bool isFlag(int v) {
    return v == 0 || v == 1;
}
bool holdsLineEnd(const std::string& t) {
    return t.find_first_of("\r\n") != std::string::npos;
}
bool insideScreen(int row, int column) {
    return row >= 1 && row <= TextScreen::rows && column >= 1 && column <= TextScreen::columns;
}
bool isPortSetting(const std::string& t) {
    if (t.empty()) return true;
    for (int n = 1; n <= 16; ++n)
        if (t == std::to_string(n)) return true;
    return false;
}

// Reads the three files of a folder; the lists only when both list files are there.
struct FilesOnDisk {
    bool hasSettings = false, hasLists = false;
    Settings settings;
    ExceptionList words;
    MacroList macros;
};

FilesOnDisk readFiles(const fs::path& dir) {
    FilesOnDisk f;
    if (fs::exists(dir / "Voxline.cfg")) {
        SettingsReport r;
        f.settings = readSettings(dir / "Voxline.cfg", r);
        f.hasSettings = true;
    }
    if (fs::exists(dir / "Word.dic") && fs::exists(dir / "Macro.Lst")) {
        LoadReport r;
        f.words = loadWordFile(dir / "Word.dic", r);
        f.macros = loadMacroFile(dir / "Macro.Lst", r);
        f.hasLists = true;
    }
    return f;
}

// The first value in which two settings records differ, with both values.
std::string settingsDifference(const Settings& file, const Settings& memory) {
    auto both = [](const char* name, const std::string& a, const std::string& b) {
        return std::string(name) + " is \"" + a + "\" in the file, \"" + b + "\" in memory";
    };
    const std::array<std::pair<const char*, std::string Settings::*>, 7> texts = {{
        {"portSettingNumber", &Settings::portSettingNumber},
        {"feedback", &Settings::feedback},
        {"macroMenuMode", &Settings::macroMenuMode},
        {"hand", &Settings::hand},
        {"memoDisplayText", &Settings::memoDisplayText},
        {"memoSpokenText", &Settings::memoSpokenText},
        {"typomatic", &Settings::typomatic},
    }};
    for (const auto& [name, field] : texts)
        if (file.*field != memory.*field) return both(name, file.*field, memory.*field);
    const std::array<std::pair<const char*, int Settings::*>, 3> numbers = {{
        {"colourScheme", &Settings::colourScheme},
        {"memoStored", &Settings::memoStored},
        {"portConfirmed", &Settings::portConfirmed},
    }};
    for (const auto& [name, field] : numbers)
        if (file.*field != memory.*field)
            return both(name, std::to_string(file.*field), std::to_string(memory.*field));
    return "";
}

// Lists filled to their capacity, so that the menus meet a full list.
void writeFullLists(Headless& h) {
    ExceptionList words;
    MacroList macros;
    for (std::size_t i = 0; i < wordCapacity; ++i)
        words.push_back({"W" + std::to_string(i), "w " + std::to_string(i)});
    for (std::size_t i = 0; i < macroCapacity; ++i)
        macros.push_back({i % 10 == 0 ? std::string(1, static_cast<char>('A' + i / 40))
                                      : "M" + std::to_string(i),
                          "phrase " + std::to_string(i), "spoken " + std::to_string(i)});
    saveWordFile(h.dir.path() / "Word.dic", words);
    saveMacroFile(h.dir.path() / "Macro.Lst", macros);
}

}  // namespace

std::string keysForBytes(const std::uint8_t* bytes, std::size_t size, std::size_t& bytesUsed) {
    bytesUsed = 0;
    if (size == 0) return "";
    if (bytes[0] != 0) {
        bytesUsed = 1;
        return everyKey()[(bytes[0] - 1u) % everyKey().size()];
    }
    bytesUsed = size >= 2 ? 2 : 1;
    return rareEvents()[(size >= 2 ? bytes[1] : 0u) % rareEvents().size()];
}

std::string brokenInvariant(const Headless& h, std::size_t maxWords, std::size_t maxMacros,
                            bool deep) {
    const Session& s = h.session;
    const TalkState& t = s.talk;
    // Every flag of the shared records is 0 or 1: the screens compare with those values.
    const std::array<std::pair<const char*, int>, 17> flags = {{
        {"speakNow", t.speakNow},
        {"lineHasText", t.lineHasText},
        {"newLinePending", t.newLinePending},
        {"capitaliseNext", t.capitaliseNext},
        {"trailingBlank", t.trailingBlank},
        {"markTyped", t.markTyped},
        {"firstCapital", t.firstCapital},
        {"wordMatched", t.wordMatched},
        {"pluralNote", t.pluralNote},
        {"discardFirstKey", t.discardFirstKey},
        {"macroListShown", t.macroListShown},
        {"wordListShown", t.wordListShown},
        {"macroMenuUsed", t.macroMenuUsed},
        {"shiftNext", s.shift.shiftNext},
        {"capsLockOn", s.shift.capsLockOn},
        {"capitalsOn", s.shift.capitalsOn},
        {"memoShown", s.memo.memoShown},
    }};
    for (const auto& [name, value] : flags)
        if (!isFlag(value)) return std::string(name) + " is " + std::to_string(value);
    // The screen model keeps its own cursor and window inside the screen; the talk screen's
    // positions are the program's arithmetic, and resumeTalkScreen puts the cursor there.
    // The demonstration display of a repeated line counts one row up from the line's row, so
    // the talk row may stand at 0 above a line on row 1 until the next pass reads the screen.
    const int talkRow = s.demoMode && t.cursorRow == 0 ? 1 : t.cursorRow;
    if (!insideScreen(talkRow, t.cursorColumn))
        return "the talk cursor is at " + std::to_string(t.cursorRow) + "," +
               std::to_string(t.cursorColumn);
    if (!insideScreen(t.savedRow, t.savedColumn))
        return "the saved talk position is " + std::to_string(t.savedRow) + "," +
               std::to_string(t.savedColumn);
    // A matched entry is one of the list's: a stale index would read past the list.
    if (t.matchedMacro < -1 || t.matchedMacro >= static_cast<int>(s.macros.size()))
        return "matchedMacro is " + std::to_string(t.matchedMacro);
    if (t.matchedWord < -1 || t.matchedWord >= static_cast<int>(s.words.size()))
        return "matchedWord is " + std::to_string(t.matchedWord);
    // Every finished word of the line lies within the line texts.
    for (const FinishedWord& w : t.finishedWords)
        if (w.talkFrom > w.talkTo || w.displayFrom > w.displayTo || w.talkTo > t.talkLine.size() ||
            w.displayTo > t.displayLine.size())
            return "a finished word lies outside the line texts";
    // The line texts are built from typed keys and from file lines, neither of which holds a
    // line end; one in them would split the utterance and make the memo unsavable.
    for (const auto* text : {&t.talkLine, &t.displayLine, &t.currentWord, &t.macroPrefill})
        if (holdsLineEnd(*text)) return "a line text holds a line end";
    // The lists: within their bounds, every field one line of its file.
    if (s.words.size() > maxWords)
        return "the word list holds " + std::to_string(s.words.size()) + " entries";
    if (s.macros.size() > maxMacros)
        return "the macro list holds " + std::to_string(s.macros.size()) + " entries";
    for (const ExceptionWord& w : deep ? s.words : ExceptionList{})
        if (holdsLineEnd(w.word) || holdsLineEnd(w.phoneticSpelling))
            return "a corrected word holds a line end";
    for (const Macro& m : deep ? s.macros : MacroList{})
        if (holdsLineEnd(m.macroKey) || holdsLineEnd(m.phrase) || holdsLineEnd(m.spokenForm))
            return "a macro holds a line end";
    // The settings hold legal values only: the reader repairs the file's, the screens set
    // nothing else.
    const Settings& st = s.settings;
    if (!isPortSetting(st.portSettingNumber)) return "portSettingNumber is " + st.portSettingNumber;
    if (st.feedback != "1" && st.feedback != "2") return "feedback is " + st.feedback;
    if (st.macroMenuMode != "0" && st.macroMenuMode != "1")
        return "macroMenuMode is " + st.macroMenuMode;
    if (st.hand != "L" && st.hand != "R") return "hand is " + st.hand;
    if (st.typomatic != "O" && st.typomatic != "N") return "typomatic is " + st.typomatic;
    if (st.colourScheme < 1 || st.colourScheme > 3)
        return "colourScheme is " + std::to_string(st.colourScheme);
    if (!isFlag(st.memoStored) || !isFlag(st.portConfirmed)) return "a settings flag is not 0/1";
    if (holdsLineEnd(st.memoDisplayText) || holdsLineEnd(st.memoSpokenText))
        return "a memo text holds a line end";
    // The synthesizer gets whole utterances: the text and one carriage return, nothing in
    // the demonstration mode.
    if (s.demoMode && !h.link.sent.empty()) return "bytes were sent in the demonstration mode";
    for (const std::string& u : h.link.sent) {
        if (u.empty() || u.back() != '\r' || holdsLineEnd(u.substr(0, u.size() - 1)))
            return "an utterance is not one line ended by a carriage return";
    }
    return "";
}

std::string filesDifferFromMemory(const Headless& h) {
    const Session& s = h.session;
    const FilesOnDisk f = readFiles(h.dir.path());
    if (s.listsLoaded) {
        if (!f.hasLists) return "the list files are missing";
        if (f.words != s.words) return "Word.dic does not hold the word list";
        if (f.macros != s.macros) return "Macro.Lst does not hold the macro list";
        if (!f.hasSettings) return "Voxline.cfg is missing";
        if (f.settings != s.settings)
            return "Voxline.cfg does not hold the settings: " +
                   settingsDifference(f.settings, s.settings);
    }
    return "";
}

SessionPlay playSession(const std::function<int()>& nextByte, std::size_t keyCount) {
    SessionPlay play;
    const int start = nextByte();
    if (start < 0) return play;
    const bool demo = (start & 3) == 3;
    std::unique_ptr<Headless> previous;
    bool bytesLeft = true;
    // A chunk of keys is queued at a time; the probe after its last key queues the next.
    constexpr std::size_t chunk = 64;

    while (bytesLeft && play.keys < keyCount && play.failure.empty()) {
        auto h = std::make_unique<Headless>();
        ++play.runs;
        if (previous) {
            for (const char* name : {"Voxline.cfg", "Word.dic", "Macro.Lst"})
                if (previous->fileExists(name)) h->writeFile(name, previous->file(name));
        } else if ((start & 3) != 0) {
            h->writeStandardFiles("1", (start & 3) == 2 ? "R" : "L");
            if (start & 4) writeFullLists(*h);
        }
        const FilesOnDisk atStart = readFiles(h->dir.path());
        const std::size_t maxWords = std::max(wordCapacity, atStart.words.size());
        const std::size_t maxMacros = std::max(macroCapacity, atStart.macros.size());
        Headless& run = *h;

        std::function<void()> queueChunk = [&]() {
            std::uint8_t pair[2];
            for (std::size_t n = 0; n < chunk && play.keys < keyCount; ++n) {
                const int b = nextByte();
                if (b < 0) {
                    bytesLeft = false;
                    return;
                }
                pair[0] = static_cast<std::uint8_t>(b);
                std::size_t have = 1;
                if (pair[0] == 0) {
                    const int b2 = nextByte();
                    pair[1] = static_cast<std::uint8_t>(b2 < 0 ? 0 : b2);
                    have = 2;
                }
                std::size_t used = 0;
                const std::string keys = keysForBytes(pair, have, used);
                ++play.keys;
                const std::size_t keyNumber = play.keys;
                if (keys == "#timeout") {
                    run.probe([&run] { run.link.timeoutsOnSend = 1; });
                } else if (keys == "#unavailable") {
                    run.probe([&run] { run.link.unavailable = true; });
                } else if (keys == "#burst") {
                    std::string paste;
                    for (int i = 0; i < 700; ++i) paste += "ab<space>";
                    run.burst(paste);
                } else {
                    run.type(keys);
                }
                run.probe([&run, keys, keyNumber, maxWords, maxMacros] {
                    // The fields of full lists are many: they are looked at every 64 keys.
                    std::string why =
                        brokenInvariant(run, maxWords, maxMacros, keyNumber % 64 == 0);
                    if (!why.empty())
                        throw Broken{why + " after key " + std::to_string(keyNumber) + " (" + keys +
                                     ")"};
                });
            }
            if (bytesLeft && play.keys < keyCount) run.probe([&] { queueChunk(); });
        };
        queueChunk();
        std::optional<int> status;
        try {
            status = run.play(demo ? std::vector<std::string>{"/S"} : std::vector<std::string>{});
        } catch (const Broken& b) {
            play.failure = "run " + std::to_string(play.runs) + ": " + b.what;
            break;
        }
        if (!status) {
            // The keys ran out while the program waited: it is stopped as a signal stops it.
            run.link.unavailable = false;
            saveOnTermination(run.session);
        }
        if (std::string why = filesDifferFromMemory(run); !why.empty()) {
            play.failure = "run " + std::to_string(play.runs) + " ended (" +
                           (status ? "status " + std::to_string(*status) : "stopped") +
                           "): " + why + "; the program said: " + run.session.exitMessage;
            break;
        }
        play.spoken += run.link.sent.size();
        play.mostWords = std::max(play.mostWords, run.session.words.size());
        play.mostMacros = std::max(play.mostMacros, run.session.macros.size());
        previous = std::move(h);
    }
    return play;
}

}  // namespace voxline::testing
