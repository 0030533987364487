// SPDX-License-Identifier: GPL-3.0-or-later
#include "lifecycle/save_and_quit.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/key_reading.hpp"
#include "lifecycle/rescue_folders.hpp"
#include "platform/errors.hpp"
#include "predict/model_reading.hpp"

namespace voxline {

namespace fs = std::filesystem;

namespace {

// One of the files of the run, and how it is written into a given folder.
struct SavedFile {
    const char* name;
    std::function<void(const fs::path&)> write;
};

// The files of the run in the order they are saved; the lists only when they were read, so that
// files never read are never replaced.
std::vector<SavedFile> filesToSave(Session& s) {
    std::vector<SavedFile> files;
    if (s.listsLoaded) {
        files.push_back({"Word.dic", [&s](const fs::path& p) { saveWordFile(p, s.words); }});
        files.push_back({"Macro.Lst", [&s](const fs::path& p) { saveMacroFile(p, s.macros); }});
    }
    if (s.settingsLoaded)
        files.push_back({"Voxline.cfg", [&s](const fs::path& p) { writeSettings(p, s.settings); }});
    if (s.settingsLoaded && s.choices.kept)
        files.push_back(
            {choicesFileName, [&s](const fs::path& p) { writeChoices(p, s.choices.file); }});
    // Prediction turned off during the run still keeps what it learnt before. A model still
    // being read is waited for: written before it is in, it would lose the file's words.
    modelIn(s.prediction, true);
    if (s.prediction.modelLoaded)
        files.push_back(
            {modelFileName, [&s](const fs::path& p) { saveWordModel(p, s.prediction.model); }});
    return files;
}

std::string absoluteName(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p, ec);
    std::string name = (ec ? p : a.lexically_normal()).string();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return name;
}

std::string joined(const std::vector<std::string>& names) {
    std::string t;
    for (std::size_t i = 0; i < names.size(); ++i)
        t += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return t;
}

// Tries every file in the data folder; returns the names that failed.
std::vector<std::string> saveInPlace(Session& s, const std::vector<SavedFile>& files,
                                     SaveOutcome& out) {
    std::vector<std::string> failed;
    for (const SavedFile& f : files) {
        const fs::path p = s.io.dataDir / f.name;
        try {
            f.write(p);
            out.savedInPlace.push_back(f.name);
        } catch (const FileWriteError& e) {
            out.failures.push_back("Could not save " + absoluteName(p) + ": " + e.reason);
            failed.push_back(f.name);
        }
    }
    return failed;
}

// Writes every file into a new rescue folder. Returns the names saved there; a folder that
// took none is removed again.
std::vector<std::string> rescue(Session& s, const std::vector<SavedFile>& files) {
    std::vector<std::string> rescued;
    RescueFolder folder;
    try {
        folder = newRescueFolder(s.rescueDir);
    } catch (const std::exception& e) {
        s.exitMessage += "The rescue folder could not be made in " + absoluteName(s.rescueDir) +
                         ": " + e.what() + "\n";
        return rescued;
    }
    const fs::path& dir = folder.path;
    for (const SavedFile& f : files) {
        try {
            f.write(dir / f.name);
            // The user's words, in a folder outside the data folder: the user's alone.
            ::chmod((dir / f.name).c_str(), 0600);
            rescued.push_back(f.name);
        } catch (const FileWriteError& e) {
            s.exitMessage += std::string("Could not save ") + f.name + " in the rescue folder " +
                             absoluteName(dir) + " either: " + e.reason + "\n";
        }
    }
    if (rescued.empty()) {
        // No empty folder is left behind: neither the new one nor, when it was the only one,
        // the folder of rescues.
        ::rmdir(dir.c_str());
        ::rmdir(folder.base.c_str());
    }
    if (!rescued.empty()) {
        s.exitMessage += "Saved in the rescue folder " + absoluteName(dir) + ": " +
                         joined(rescued) + ". Copy them back into " + dataFolderName(s) + ".\n";
    }
    return rescued;
}

// "the four files are", counted from what the run saves; "the file is" for one.
std::string theFilesAre(std::size_t count) {
    static constexpr const char* words[] = {"no",  "one",   "two",   "three", "four", "five",
                                            "six", "seven", "eight", "nine",  "ten"};
    if (count == 1) return "the file is";
    const std::string number = count < std::size(words) ? words[count] : std::to_string(count);
    return "the " + number + " files are";
}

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
    scr.write("Fix the folder and press F10 again; if it still fails, " +
              theFilesAre(filesToSave(s).size()) + " then");
    scr.lineEnd();
    scr.write("saved in " + absoluteName(s.rescueDir).substr(0, 60) + " and the program ends.");
    scr.lineEnd();
    scr.write("Press any key to continue");
    s.io.speaker.beep();
    waitNewKey(s);
}

// portConfirmed becomes 1 only when the link is open now: a run that never reached the
// synthesizer, or lost it, asks the port question again at the next start.
void confirmPortIfOpen(Session& s) {
    if (!s.demoMode && s.io.link.isOpen()) s.settings.portConfirmed = 1;
}

}  // namespace

std::string dataFolderName(const Session& s) {
    return absoluteName(s.io.dataDir);
}

SaveOutcome writeAllFiles(Session& s) {
    SaveOutcome out;
    out.nothingLost = saveInPlace(s, filesToSave(s), out).empty();
    return out;
}

Entry saveAndQuit(Session& s) {
    const int confirmedBefore = s.settings.portConfirmed;
    confirmPortIfOpen(s);
    if (s.saveRefused) {
        // The second F10 after a failure: the user has been told that this one ends the run.
        const SaveOutcome out = saveBeforeEnding(s);
        if (!out.nothingLost) s.exitStatus = 1;
        return Entry::Exit;
    }
    // The files are written before the link is closed, so that a failed save leaves the
    // synthesizer ready for the rest of the conversation.
    const SaveOutcome out = writeAllFiles(s);
    if (out.failures.empty()) {
        s.io.link.close();
        return Entry::Exit;
    }
    s.saveRefused = true;
    s.settings.portConfirmed = confirmedBefore;
    s.talk.savedRow = s.io.screen.cursorRow();
    s.talk.savedColumn = s.io.screen.cursorColumn();
    s.talk.macroListShown = 0;
    showSaveFailure(s, out.failures);
    return Entry::EnterTalkScreen;
}

SaveOutcome saveBeforeEnding(Session& s) {
    const std::vector<SavedFile> files = filesToSave(s);
    SaveOutcome out;
    const std::vector<std::string> failed = saveInPlace(s, files, out);
    s.io.link.close();
    if (failed.empty()) return out;
    for (const std::string& f : out.failures) s.exitMessage += f + "\n";
    std::vector<std::string> rescued;
    if (!s.rescueDir.empty()) rescued = rescue(s, files);
    std::vector<std::string> lost;
    for (const std::string& name : failed)
        if (std::find(rescued.begin(), rescued.end(), name) == rescued.end()) lost.push_back(name);
    out.nothingLost = lost.empty();
    if (lost.empty()) {
        s.exitMessage += "Nothing is lost: every file is saved in " + dataFolderName(s) +
                         " or in the rescue folder.\n";
    } else {
        s.exitMessage += joined(lost) + (lost.size() == 1 ? " was" : " were") +
                         " saved nowhere: what changed in " + (lost.size() == 1 ? "it" : "them") +
                         " during this run is lost.\n";
    }
    return out;
}

void saveOnTermination(Session& s) {
    confirmPortIfOpen(s);
    if (!saveBeforeEnding(s).nothingLost) s.exitStatus = 1;
}

}  // namespace voxline
