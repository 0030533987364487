#include "lifecycle/save_and_quit.hpp"

#include <ctime>
#include <filesystem>

#include "app/key_reading.hpp"
#include "platform/errors.hpp"

namespace voxline {

std::vector<std::string> writeAllFiles(Session& s) {
    std::vector<std::string> failures;
    auto attempt = [&](auto&& write) {
        try {
            write();
        } catch (const FileWriteError& e) {
            failures.push_back("Could not save " + e.path + ": " + e.reason);
        }
    };
    if (s.listsLoaded) {
        attempt([&] { saveWordFile(s.wordPath(), s.words); });
        attempt([&] { saveMacroFile(s.macroPath(), s.macros); });
    }
    attempt([&] { writeSettings(s.settingsPath(), s.settings); });
    return failures;
}

namespace {
void showSaveFailure(Session& s, const std::vector<std::string>& failures) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    scr.setWindow(17, 23);
    scr.setColours(c.statusForeColour, c.statusBackColour);
    scr.clearWindow();
    scr.showCursor(false);
    for (const std::string& f : failures) {
        scr.write(f.substr(0, 2 * TextScreen::columns - 1));
        scr.lineEnd();
    }
    scr.write("Nothing is lost: the lists are still here, and the files on disk are whole.");
    scr.lineEnd();
    scr.write("Free some disk space or fix the folder, then press F10 again.");
    scr.lineEnd();
    scr.write("Press any key to continue");
    s.io.speaker.beep();
    waitKey(s);
}
}  // namespace

Entry saveAndQuit(Session& s) {
    const int confirmedBefore = s.settings.portConfirmed;
    if (!s.demoMode) s.settings.portConfirmed = 1;
    // The files are written before the link is closed, so that a failed save leaves the
    // synthesizer ready for the rest of the conversation.
    std::vector<std::string> failures = writeAllFiles(s);
    if (failures.empty()) {
        s.io.link.close();
        return Entry::Exit;
    }
    s.settings.portConfirmed = confirmedBefore;
    s.talk.savedRow = s.io.screen.cursorRow();
    s.talk.savedColumn = s.io.screen.cursorColumn();
    s.talk.macroListShown = 0;
    showSaveFailure(s, failures);
    return Entry::EnterTalkScreen;
}

namespace {
// A new folder under base, named for the moment, so that no earlier rescue is overwritten.
std::filesystem::path newRescueFolder(const std::filesystem::path& base) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path dir = base / stamp;
    for (int n = 2; std::filesystem::exists(dir); ++n)
        dir = base / (std::string(stamp) + "-" + std::to_string(n));
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

bool saveBeforeEnding(Session& s) {
    if (!s.settingsLoaded) return true;
    const std::vector<std::string> failures = writeAllFiles(s);
    s.io.link.close();
    if (failures.empty()) return true;
    for (const std::string& f : failures) s.exitMessage += f + "\n";
    if (s.rescueDir.empty()) return false;
    try {
        const std::filesystem::path dir = newRescueFolder(s.rescueDir);
        if (s.listsLoaded) {
            saveWordFile(dir / "Word.dic", s.words);
            saveMacroFile(dir / "Macro.Lst", s.macros);
        }
        writeSettings(dir / "Voxline.cfg", s.settings);
        s.exitMessage += "Nothing is lost: all three files were saved in " + dir.string() +
                         ". Copy them back into " + s.io.dataDir.string() + ".\n";
        return true;
    } catch (const std::exception& e) {
        s.exitMessage +=
            std::string("The files could not be saved elsewhere either: ") + e.what() + "\n";
        return false;
    }
}

void saveOnTermination(Session& s) {
    // Only a run that reached the talk screen has confirmed its port.
    if (!s.demoMode && s.listsLoaded) s.settings.portConfirmed = 1;
    saveBeforeEnding(s);
}

}  // namespace voxline
