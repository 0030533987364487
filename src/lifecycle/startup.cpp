// SPDX-License-Identifier: GPL-3.0-or-later
#include "lifecycle/startup.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "core/command_line.hpp"
#include "core/key_reading.hpp"
#include "core/prediction_switch.hpp"
#include "core/settings_texts.hpp"
#include "lifecycle/data_folder.hpp"
#include "lifecycle/save_and_quit.hpp"
#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "platform/text_wrap.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

bool commandLineSelectsDemo(const std::vector<std::string>& args) {
    return parseCommandLine(args).demo;
}

Entry startProgram(Session& s, const std::vector<std::string>& args) {
    s.io.keyboard.clearShiftState();
    if (!claimDataFolder(s)) return Entry::Exit;
    s.demoMode = commandLineSelectsDemo(args);
    if (s.demoMode) {
        TextScreen& scr = s.io.screen;
        scr.clearScreen();
        scr.setColours(7, 0);
        scr.showCursor(false);
        const std::pair<int, const char*> banner[] = {{6, "          VOXLINE 2.0"},
                                                      {8, "      DEMONSTRATION OPTION"},
                                                      {10, "   This option will not speak."},
                                                      {11, "  Words that are normally spoken"},
                                                      {12, "are displayed in capitals as follows:"},
                                                      {14, "         < SPEAKING >"},
                                                      {16, "    Press any key to continue"}};
        for (auto [row, text] : banner) {
            scr.locate(row, 20);
            scr.write(text);
        }
        // The key stays queued; the talk loop drops the first key it reads.
        s.io.keyboard.waitForKey();
    }
    cleanDataFolder(s);
    noteUnwritableFolder(s);
    return Entry::LoadSettings;
}

namespace {
// The rows that notices may fill, and the place of the key prompt below them.
constexpr int noticeTop = 3, noticeBottom = 22, promptRow = 24;

// One notice cut into rows of the screen's width, broken at blanks.
std::vector<std::string> wrapped(const std::string& text) {
    return wrapAtBlanks(text, TextScreen::columns);
}

// The pages of notices: each notice starts on a page where it fits whole if it can, with an
// empty row between two notices.
std::vector<std::vector<std::string>> noticePages(const std::vector<std::string>& problems) {
    constexpr std::size_t height = noticeBottom - noticeTop + 1;
    std::vector<std::vector<std::string>> pages(1);
    for (const std::string& p : problems) {
        const std::vector<std::string> rows = wrapped(p);
        std::vector<std::string>* page = &pages.back();
        const std::size_t needed = rows.size() + (page->empty() ? 0 : 1);
        if (!page->empty() && page->size() + needed > height) page = &pages.emplace_back();
        if (!page->empty()) page->push_back("");
        for (const std::string& r : rows) {
            if (page->size() == height) page = &pages.emplace_back();
            page->push_back(r);
        }
    }
    return pages;
}
}  // namespace

void showFileNotices(Session& s, const std::vector<std::string>& problems,
                     const std::string& lastPrompt) {
    if (problems.empty()) return;
    TextScreen& scr = s.io.screen;
    scr.setWindow(1, TextScreen::rows);
    const std::vector<std::vector<std::string>> pages = noticePages(problems);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        scr.clearScreen();
        int row = noticeTop;
        for (const std::string& line : pages[n]) {
            scr.locate(row++, 1);
            scr.write(line);
        }
        if (n + 1 < pages.size()) {
            scr.locate(promptRow, 17);
            scr.write("More follows (page " + std::to_string(n + 1) + " of " +
                      std::to_string(pages.size()) + ") - press any key");
        } else {
            scr.locate(promptRow, static_cast<int>(TextScreen::columns - lastPrompt.size()) / 2);
            scr.write(lastPrompt);
        }
        // A key typed before the notice came up must not dismiss it unseen. The start-up is
        // silent until the talk screen.
        waitNewKey(s, false);
    }
    scr.clearScreen();
}

namespace {
// Why a refused file is not read, and what the program does instead, for the notice.
std::string refusalNotice(Session& s, const FileReadError& e, const std::string& fallback) {
    const std::filesystem::path p(e.path);
    const std::string name = p.filename().string();
    if (dynamic_cast<const RefusedFile*>(&e)) {
        return name + " is not read: " + e.reason + ". Nothing is read from it or written to it. " +
               fallback + "; when the program ends they are saved in the rescue folder " +
               s.rescueDir.string() + ".";
    }
    // Too large: the file is moved aside whole, so that nothing in it is lost and the next
    // save makes a new one. A file that cannot be moved stops the program before it is replaced.
    std::filesystem::path kept;
    try {
        kept = moveAside(p);
    } catch (const FileWriteError& w) {
        throw FileReadError(e.path, e.reason + ", and it cannot be moved aside: " + w.reason);
    }
    return name + " is not read: " + e.reason + ". It is kept whole as " +
           kept.filename().string() + ". " + fallback + ".";
}

// Runs a load. A file the platform refuses to read (too large, a link into another user's
// file, or something that is not a file at all) leaves the fallback in its place and is reported;
// other errors go on to the routing.
template <class T, class Load>
void loadOrRefuse(Session& s, T& into, Load load, T fallback, const std::string& instead,
                  std::vector<std::string>& problems) {
    try {
        into = load();
    } catch (const FileReadError& e) {
        if (!dynamic_cast<const FileTooLarge*>(&e) && !dynamic_cast<const RefusedFile*>(&e)) throw;
        into = std::move(fallback);
        problems.push_back(refusalNotice(s, e, instead));
    }
}

// A sound device that answered while the files were read has its note join the others; one
// still being set up is not waited for, and tells its note on row 25 when it answers. The first
// look, once the feedback setting is known, starts the set-up.
void collectLateNotice(Session& s) {
    std::erase_if(s.lateNotices, [&s](const auto& source) {
        std::optional<std::string> note = source();
        if (note && !note->empty()) s.startupNotices.push_back(std::move(*note));
        return note.has_value();
    });
}
}  // namespace

Entry loadSettingsFile(Session& s) {
    s.io.screen.clearScreen();
    s.fileBeingLoaded = 2;
    SettingsReport report;
    loadOrRefuse(
        s, s.settings, [&] { return readSettings(s.settingsPath(), report); }, Settings{},
        "Every setting takes its default", report.problems);
    s.settingsLoaded = true;
    // The voice's choices beside them; the link takes them before it opens.
    ChoicesInForce& c = s.choices;
    c.file = readChoices(s.choicesPath(), report.problems, c.kept);
    c.fixed = choiceOverridesFromEnvironment();
    s.io.link.chooseVoice(voiceSettingsInForce(c));
    deriveBeepFlag(s);
    collectLateNotice(s);
    if (!s.settings.memoSpokenText.empty()) s.settings.memoStored = 1;
    showFileNotices(s, report.problems);
    return Entry::PortQuestion;
}

namespace {
// Applies the colour scheme to the whole screen and clears it.
void applyStartupColours(Session& s) {
    applyColourScheme(s.settings.colourScheme, s.colours);
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setBorder(s.colours.backColour);
    scr.clearScreen();
}
}  // namespace

Entry askPortQuestion(Session& s) {
    if (s.settings.portConfirmed == 0 && !s.demoMode) {
        TextScreen& scr = s.io.screen;
        Keyboard& kb = s.io.keyboard;
        scr.setWindow(1, TextScreen::rows);
        scr.clearScreen();
        scr.locate(12, 1);
        scr.write("Enter which Com port your synthesizer is on, 1 or 2 (X to exit): ");
        for (;;) {
            std::string k = kb.readKey();  // no echo, no click
            if (k.empty()) {
                kb.waitForKey();
                continue;
            }
            if (k == "1" || k == "2") {
                scr.showCursor(true);
                scr.write(k);
                scr.lineEnd();
                s.settings.portSettingNumber = (k == "1") ? "9" : "10";
                if (k == "2") s.portAnswers.comAnswer = "2";
                waitSecondsOrKey(s, 3);
                break;
            }
            if (k == "x" || k == "X") {
                scr.showCursor(true);
                scr.write(k);
                scr.lineEnd();
                // Asked again after a time-out, the lists and settings of this run are in
                // memory: they are saved as a stop saves them, with the port unconfirmed.
                if (s.listsLoaded) saveOnTermination(s);
                return Entry::Exit;
            }
            s.io.speaker.beep();
        }
    }
    applyStartupColours(s);
    // A restart after a time-out keeps the lists in memory: reading them again would lose
    // what was added since the start.
    return s.listsLoaded ? Entry::OpenSpeechLink : Entry::LoadWords;
}

namespace {
// Only a name that is not there at all is created; a link that leads nowhere or round in a
// circle goes on to the load, which judges it.
void requireFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(p, ec)))
        throw FileNotFound(p.string());
}
}  // namespace

Entry loadWordList(Session& s) {
    TextScreen& scr = s.io.screen;
    s.fileBeingLoaded = 0;
    requireFile(s.wordPath());
    scr.showCursor(false);
    scr.locate(12, 28);
    scr.write("Wait - Loading Word.dic");
    LoadReport report;
    loadOrRefuse(
        s, s.words, [&] { return loadWordFile(s.wordPath(), report); }, defaultWordList(),
        "The corrected words start from the one of a new file", report.problems);
    showFileNotices(s, report.problems);
    return Entry::LoadMacros;
}

namespace {
// With prediction on, the user's words are read with the lists, and the general model opens in
// the background while the start-up goes on.
void startPrediction(Session& s, std::vector<std::string>& problems) {
    if (s.prediction.on ||
        !predictionInForce(s.choices, s.io.dataDir / predictSettingName, problems))
        return;
    turnPredictionOn(s);
}
}  // namespace

Entry loadMacroList(Session& s) {
    TextScreen& scr = s.io.screen;
    s.fileBeingLoaded = 1;
    requireFile(s.macroPath());
    scr.showCursor(false);
    scr.clearScreen();
    scr.locate(14, 28);
    scr.write("Wait - Loading Macro.Lst");
    LoadReport report;
    loadOrRefuse(
        s, s.macros, [&] { return loadMacroFile(s.macroPath(), report); }, defaultMacroList(),
        "The macros start from the one of a new file", report.problems);
    s.listsLoaded = true;
    collectLateNotice(s);
    // After the look at the late notes: the user's model is read while the talk screen comes up,
    // and what is wrong with its file is told there, on row 25.
    startPrediction(s, report.problems);
    // The notes of the start: one short note stands on row 25, more or longer ones are
    // shown whole, wrapped at blanks, with the file notices.
    if (s.startupNotices.size() == 1 && s.startupNotices[0].size() <= TextScreen::columns)
        s.startupNotice = s.startupNotices[0];
    else
        report.problems.insert(report.problems.end(), s.startupNotices.begin(),
                               s.startupNotices.end());
    s.startupNotices.clear();
    showFileNotices(s, report.problems);
    return Entry::OpenSpeechLink;
}

Entry finishStartup(Session& s) {
    if (s.demoMode) s.settingsTexts = SettingsTexts::demoBlanks();
    makeSettingsTexts(s);
    TextScreen& scr = s.io.screen;
    scr.clearScreen();
    s.talk.savedRow = 1;
    s.talk.savedColumn = 1;
    s.talk.capitaliseNext = 1;
    s.talk.discardFirstKey = 1;
    drawStatusLine(s);
    return Entry::EnterTalkScreen;
}

}  // namespace voxline
