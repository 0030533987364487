#include "lifecycle/startup.hpp"

#include <algorithm>
#include <filesystem>

#include "app/key_reading.hpp"
#include "config/settings_texts.hpp"
#include "platform/errors.hpp"
#include "talk/status_line.hpp"

namespace voxline {

bool commandLineSelectsDemo(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    std::transform(line.begin(), line.end(), line.begin(), [](char c) {
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return line.find("/S") != std::string::npos;
}

Entry startProgram(Session& s, const std::vector<std::string>& args) {
    s.io.keyboard.clearShiftState();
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
    return Entry::LoadSettings;
}

void showFileNotices(Session& s, const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    TextScreen& scr = s.io.screen;
    scr.setWindow(1, TextScreen::rows);
    scr.clearScreen();
    scr.locate(3, 1);
    for (const std::string& p : problems) {
        scr.write(p);
        scr.lineEnd();
        scr.lineEnd();
    }
    scr.locate(24, 27);
    scr.write("Press any key to continue");
    waitKey(s);
    scr.clearScreen();
}

Entry loadSettingsFile(Session& s) {
    s.io.screen.clearScreen();
    s.fileBeingLoaded = 2;
    SettingsReport report;
    s.settings = readSettings(s.settingsPath(), report);
    s.settingsLoaded = true;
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
void requireFile(const std::filesystem::path& p) {
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) throw FileNotFound(p.string());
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
    s.words = loadWordFile(s.wordPath(), report);
    showFileNotices(s, report.problems);
    return Entry::LoadMacros;
}

Entry loadMacroList(Session& s) {
    TextScreen& scr = s.io.screen;
    s.fileBeingLoaded = 1;
    requireFile(s.macroPath());
    scr.showCursor(false);
    scr.clearScreen();
    scr.locate(14, 28);
    scr.write("Wait - Loading Macro.Lst");
    LoadReport report;
    s.macros = loadMacroFile(s.macroPath(), report);
    s.listsLoaded = true;
    showFileNotices(s, report.problems);
    return Entry::OpenSpeechLink;
}

Entry finishStartup(Session& s) {
    if (s.demoMode) s.settingsTexts = SettingsTexts{};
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
