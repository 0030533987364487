// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.hpp"

#include <exception>

#include "config/configuration_screen.hpp"
#include "core/entry.hpp"
#include "help/help_screen.hpp"
#include "lifecycle/error_routing.hpp"
#include "lifecycle/save_and_quit.hpp"
#include "lifecycle/startup.hpp"
#include "macros/macro_menu.hpp"
#include "speech/link_opening.hpp"
#include "talk/talk_screen.hpp"
#include "words/word_menu.hpp"

namespace voxline {

namespace {
// Control moves by return value: a case runs one step and gives back the entry to run next, so
// going from screen to screen does not pile up calls. Only the start step sees the arguments.
Entry dispatch(Session& s, Entry e, const std::vector<std::string>& args) {
    switch (e) {
        case Entry::Start:
            return startProgram(s, args);
        case Entry::LoadSettings:
            return loadSettingsFile(s);
        case Entry::PortQuestion:
            return askPortQuestion(s);
        case Entry::LoadWords:
            return loadWordList(s);
        case Entry::LoadMacros:
            return loadMacroList(s);
        case Entry::OpenSpeechLink:
            // Demo mode goes straight on to the end of the start-up, and the link is not opened
            // from here.
            return s.demoMode ? Entry::FinishStartup : openSpeechLink(s);
        case Entry::FinishStartup:
            return finishStartup(s);
        case Entry::EnterTalkScreen:
            return enterTalkScreen(s);
        case Entry::ResumeTalkScreen:
            return resumeTalkScreen(s);
        case Entry::TalkLoop:
            return runTalkLoop(s);
        case Entry::SaveAndQuit:
            return saveAndQuit(s);
        case Entry::EnterConfigurationScreen:
            return enterConfigurationScreen(s);
        case Entry::RefreshConfigurationScreen:
            return refreshConfigurationScreen(s);
        case Entry::ShowHelp:
            return showHelp(s);
        case Entry::OpenMacroMenu:
            return openMacroMenu(s);
        case Entry::OpenWordMenu:
            return openWordMenu(s);
        // The loop below stops before it would dispatch this value; the case keeps the switch
        // complete without a default.
        case Entry::Exit:
            break;
    }
    return Entry::Exit;
}
}  // namespace

int runVoxline(Session& s, const std::vector<std::string>& args) {
    Entry next = Entry::Start;
    Entry current = next;
    std::exception_ptr pending;
    // An error keeps the loop turning until it has been routed.
    while (next != Entry::Exit || pending) {
        try {
            if (pending) {
                std::exception_ptr e = std::move(pending);
                // Emptied before the routing call, so that an error thrown by the routing itself
                // is caught below and becomes the new pending one, instead of being lost or routed
                // twice.
                pending = nullptr;
                next = routeError(s, current, e);
            } else {
                // Remembered for the routing, which is told which entry failed; it stays the same
                // while errors are being routed.
                current = next;
                next = dispatch(s, current, args);
            }
        } catch (const std::exception&) {
            // Only stored here and routed on the next pass, inside the try again. Something thrown
            // that is not a std::exception leaves this function.
            pending = std::current_exception();
        }
    }
    return s.exitStatus;
}

}  // namespace voxline
