// SPDX-License-Identifier: GPL-3.0-or-later
#include "lifecycle/error_routing.hpp"

#include "core/key_reading.hpp"
#include "editing/line_editor.hpp"
#include "lifecycle/save_and_quit.hpp"
#include "platform/errors.hpp"
#include "platform/stop_request.hpp"
#include "platform/text_wrap.hpp"
#include "speech/link_opening.hpp"

namespace voxline {

namespace {

bool isStartupLoad(Entry e) {
    return e == Entry::LoadSettings || e == Entry::LoadWords || e == Entry::LoadMacros;
}

void forgetTraps(Session& s) {
    for (Trap t : {Trap::Ctrl, Trap::LeftShift, Trap::RightShift, Trap::Alt, Trap::CapsLock})
        s.io.keyboard.armTrap(t, TrapHandler::None, false);
    s.io.keyboard.clearShiftState();
}

// An error nothing else handles: the lists and settings are written if they can be, and the
// program ends with a message naming the error and saying what was saved.
Entry endWithError(Session& s, const std::string& what) {
    s.exitStatus = 1;
    // Assigned before the save, because saveBeforeEnding appends its own sentences to exitMessage;
    // setting it afterwards would wipe them out.
    s.exitMessage = "VOXLINE stopped because of an error: " + what + "\n";
    const SaveOutcome out = saveBeforeEnding(s);
    if (!out.savedInPlace.empty()) {
        std::string names;
        for (const std::string& n : out.savedInPlace) names += (names.empty() ? "" : ", ") + n;
        s.exitMessage += "Saved in " + dataFolderName(s) + ": " + names + ".\n";
    }
    // listsLoaded covers both lists: when the words were read but the macros failed, filesToSave
    // leaves out both files, and this text says so.
    if (!s.listsLoaded) {
        s.exitMessage += s.settingsLoaded
                             ? "The word and macro lists were not read to the end, so Word.dic "
                               "and Macro.Lst were not written and are as they were.\n"
                             : "No file was read, so none was written.\n";
    }
    return Entry::Exit;
}

}  // namespace

Entry createMissingFile(Session& s) {
    struct Creation {
        const char* message;
        Entry resume;
    };
    const Creation table[] = {
        {"File Word.dic not found - creating file Word.dic", Entry::LoadWords},
        {"File Macro.Lst not found - Creating  file Macro.lst", Entry::LoadMacros},
        {"File Voxline.cfg not found - Creating new Voxline.cfg file", Entry::LoadSettings}};
    const Creation& c = table[s.fileBeingLoaded];
    TextScreen& scr = s.io.screen;
    scr.locate(22, 14);
    scr.setColours(0, 7);
    scr.setBorder(7);
    scr.write(c.message);
    std::string failure;
    try {
        switch (s.fileBeingLoaded) {
            case 0:
                writeDefaultWordFile(s.wordPath());
                break;
            case 1:
                writeDefaultMacroFile(s.macroPath());
                break;
            default:
                writeDefaultSettings(s.settingsPath());
                break;
        }
    } catch (const FileWriteError& e) {
        // The folder in full, as the save messages name it: "./Voxline.cfg" says nothing of
        // where the program was started.
        failure = "Could not create " + dataFolderName(s) + "/" +
                  std::filesystem::path(e.path).filename().string() + ": " + e.reason;
    }
    int promptRow = 24;
    if (!failure.empty()) {
        // The file cannot be made here: the program goes on with the default content in
        // memory, and says that the files cannot be saved in this folder. A long folder's
        // name takes the prompt's row too, and the prompt moves down.
        const std::vector<std::string> rows = wrapAtBlanks(failure, TextScreen::columns - 1);
        for (std::size_t i = 0; i < rows.size() && i < 2; ++i) {
            scr.locate(23 + static_cast<int>(i), 1);
            scr.write(rows[i]);
        }
        if (rows.size() > 1) promptRow = 25;
    }
    scr.locate(promptRow, 27);
    scr.write("Press any key to continue");
    // The start-up is silent until the talk screen, whichever file the settings were read
    // before: the clicks follow the feedback from there on.
    waitNewKey(s, false);
    if (failure.empty()) return c.resume;
    switch (s.fileBeingLoaded) {
        case 0:
            s.words = defaultWordList();
            return Entry::LoadMacros;
        case 1:
            s.macros = defaultMacroList();
            s.listsLoaded = true;
            return Entry::OpenSpeechLink;
        default:
            s.settings = Settings{};
            s.settingsLoaded = true;
            deriveBeepFlag(s);
            return Entry::PortQuestion;
    }
}

Entry routeError(Session& s, Entry during, std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const DeviceTimeout&) {
        // Keys typed while the write stalled must not dismiss the screen that says why.
        s.io.keyboard.dropTypedKeys();
        forgetTraps(s);
        closeLineKeepingTexts(s);
        return showSynthesizerNotDetected(s);
    } catch (const DeviceUnavailable& e) {
        forgetTraps(s);
        closeLineKeepingTexts(s);
        s.io.link.close();
        return showWrongComPort(s, e.osReason);
    } catch (const FileNotFound& e) {
        // The same exception outside the three load entries ends the run, since no load is there
        // to restart.
        if (isStartupLoad(during)) return createMissingFile(s);
        return endWithError(s, e.what());
    } catch (const TerminationRequested&) {
        // Cleared first, so that the request is no longer pending while the files are written.
        clearStopRequest();
        saveOnTermination(s);
        return Entry::Exit;
    } catch (const std::exception& e) {
        return endWithError(s, e.what());
    }
}

}  // namespace voxline
