/*
 * Picks the front end for the screen and keys, and gives it a matching bell and shell. A window
 * named in VOXLINE_UI comes first, then a console if wanted, then a terminal asked for by name.
 * With none of these, a terminal with the kitty keyboard is preferred, then a window, then the
 * plain terminal. The front end is built before its bell and shell, which are made from it.
 */
#include "platform/window/front_end_choice.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console/console_speaker.hpp"
#include "platform/console/console_supervisor.hpp"
#include "platform/errors.hpp"
#include "platform/window/window_shell.hpp"
#include "platform/window/window_speaker.hpp"

namespace voxline {

namespace {

constexpr const char* missingKeysNotice =
    "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty, foot, Ghostty or WezTerm";

void useTerminal(FrontEnd& f) {
    f.bell = std::make_unique<terminal::TerminalSpeaker>(*f.terminal);
    f.shell = std::make_unique<terminal::TerminalShell>(*f.terminal);
    if (!f.terminal->kittyKeyboard()) f.notice = missingKeysNotice;
}

void useConsole(FrontEnd& f, TextScreen& screen) {
    f.console = std::make_unique<console::ConsoleFrontEnd>(screen);
    f.bell = std::make_unique<console::ConsoleSpeaker>(f.console->outputFd());
    f.shell = std::make_unique<terminal::TerminalShell>(*f.console);
}

void useWindow(FrontEnd& f, TextScreen& screen) {
    f.window = std::make_unique<window::WindowFrontEnd>(screen);
    f.bell = std::make_unique<window::WindowSpeaker>(*f.window);
    f.shell = std::make_unique<window::WindowShell>(f.window.get());
}

}  // namespace

// Needs a front end in place: with neither console nor window, the terminal pointer is followed
// unchecked.
KeySource& FrontEnd::keys() {
    if (console) return *console;
    if (window) return *window;
    return *terminal;
}

void FrontEnd::restore() {
    if (console) console->restore();
    if (window) window->restore();
    if (terminal) terminal->restore();
}

FrontEnd openFrontEnd(TextScreen& screen) {
    FrontEnd f;
    const char* ui = std::getenv("VOXLINE_UI");
    const std::string_view choice = ui ? ui : "";
    if (choice == "window") {
        useWindow(f, screen);
        return f;
    }
    if (console::consoleWanted()) {
        // Forced, or the program's terminal is a virtual console: its keyboard cannot be
        // had only where the console refuses it, and then the terminal's path serves.
        try {
            useConsole(f, screen);
            return f;
        } catch (const VoxlineError&) {
            // A console asked for by name reports its failure; otherwise the half-filled FrontEnd
            // is emptied, so that no console part remains when another is tried.
            if (choice == "console") throw;
            f = FrontEnd{};
        }
    }
    if (choice == "terminal") {
        f.terminal = std::make_unique<terminal::TerminalFrontEnd>(screen);
        useTerminal(f);
        return f;
    }
    std::optional<VoxlineError> noTerminal;
    try {
        f.terminal = std::make_unique<terminal::TerminalFrontEnd>(screen);
        // A terminal without the kitty keyboard stays open in f while a window is tried, to fall
        // back on.
        if (f.terminal->kittyKeyboard()) {
            useTerminal(f);
            return f;
        }
    } catch (const VoxlineError& e) {
        noTerminal = e;
    }
    if (window::displayNamed()) {
        try {
            useWindow(f, screen);
            // The terminal is given back only once the window stands.
            if (f.terminal) f.terminal->restore();
            f.terminal.reset();
            return f;
        } catch (const VoxlineError&) {
            // With a terminal in hand the window's failure is passed over; without one, it is the
            // error reported.
            if (!f.terminal) throw;
        }
    }
    // noTerminal is set here, since the terminal can be absent only when its constructor threw.
    if (!f.terminal) throw *noTerminal;
    useTerminal(f);
    return f;
}

}  // namespace voxline
