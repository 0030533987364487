// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/front_end_choice.hpp"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "platform/console/console_speaker.hpp"
#include "platform/console/console_supervisor.hpp"
#include "platform/errors.hpp"
#include "platform/media/media_table.hpp"

namespace voxline {

namespace {

// Fills a FrontEnd with a key source, a bell and a shell by trying the candidates in turn. A
// candidate that cannot open throws VoxlineError: the automatic choice catches it and goes on to
// the next, a forced choice lets it through. The terminal is opened early, to ask it about its
// keyboard, and stays open as the fallback while a window is tried.
constexpr const char* missingKeysNotice =
    "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty, foot, Ghostty or WezTerm";

// One row of an 80-column terminal.
constexpr const char* ownWindowLine =
    "VOXLINE runs in its own window. For this terminal: VOXLINE_UI=terminal voxline\r\n";

// Needs f.terminal already open, since the bell and the shell are made from it.
void useTerminal(FrontEnd& f) {
    f.bell = std::make_unique<terminal::TerminalSpeaker>(*f.terminal);
    f.shell = std::make_unique<terminal::TerminalShell>(*f.terminal);
    if (!f.terminal->kittyKeyboard()) {
        f.notices.push_back(missingKeysNotice);
        return;
    }
    // kitty on an X desktop: the Caps Lock the program's own Caps Lock toggled there too is
    // set back through the X server that kitty runs on.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    std::string why;
    // A media module that cannot be had costs only a notice here, while useWindow cannot go on
    // without it.
    if (const media::MediaTable* media = media::mediaTable(why))
        f.terminal->setDesktopLocks(media->desktopCapsLock(std::string(display)));
    else
        f.notices.push_back("Caps Lock is not set back on the desktop: " + why);
}

void useConsole(FrontEnd& f, TextScreen& screen) {
    f.console = std::make_unique<console::ConsoleFrontEnd>(screen);
    f.bell = std::make_unique<console::ConsoleSpeaker>(f.console->outputFd());
    f.shell = std::make_unique<terminal::TerminalShell>(*f.console);
}

// A terminal that cannot place the cursor (TERM=dumb) would show the escape sequences.
bool dumbTerminal() {
    const char* term = std::getenv("TERM");
    return term && std::string_view(term) == "dumb";
}

constexpr const char* dumbTerminalMessage =
    "this terminal cannot place the cursor (TERM=dumb); run VOXLINE in a terminal such as "
    "kitty or xterm, or on a desktop, where it opens a window of its own";

// Changes f only once the window is open, so after a throw the caller can still use the terminal
// in f.
void useWindow(FrontEnd& f, TextScreen& screen) {
    std::string why;
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) throw VoxlineError(why);
    media::WindowParts parts = media->openWindow(screen);
    f.window = std::move(parts.keys);
    f.bell = std::move(parts.bell);
    f.shell = std::move(parts.shell);
    f.closeWindow = std::move(parts.restore);
    f.notices.insert(f.notices.end(), parts.notices.begin(), parts.notices.end());
}

}  // namespace

// A variable that is set but empty counts as no display.
bool displayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The terminal is the last resort and is not tested, so one of the three must be open.
KeySource& FrontEnd::keys() {
    if (console) return *console;
    if (window) return *window;
    return *terminal;
}

void FrontEnd::restore() {
    if (console) console->restore();
    if (closeWindow) closeWindow();
    if (terminal) terminal->restore();
}

FrontEnd openFrontEnd(TextScreen& screen) {
    FrontEnd f;
    const char* ui = std::getenv("VOXLINE_UI");
    // A string_view must not be made from a null pointer, which getenv gives for an unset
    // variable.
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
            if (choice == "console") throw;
            // Drops whatever useConsole had set before it threw; a console left in f would be the
            // one keys() picks.
            f = FrontEnd{};
        }
    }
    if (choice == "terminal") {
        if (dumbTerminal()) throw VoxlineError(dumbTerminalMessage);
        f.terminal = std::make_unique<terminal::TerminalFrontEnd>(screen);
        useTerminal(f);
        return f;
    }
    // Keeps why the terminal failed, to be thrown only if no display is named either.
    std::optional<VoxlineError> noTerminal;
    if (dumbTerminal()) {
        noTerminal = VoxlineError(dumbTerminalMessage);
    } else {
        try {
            f.terminal = std::make_unique<terminal::TerminalFrontEnd>(screen);
            if (f.terminal->kittyKeyboard()) {
                useTerminal(f);
                return f;
            }
        } catch (const VoxlineError& e) {
            noTerminal = e;
        }
    }
    std::optional<std::string> noWindow;
    if (displayNamed()) {
        try {
            useWindow(f, screen);
            if (f.terminal) {
                // The terminal it was started in says where the program went.
                f.terminal->restore();
                f.terminal->writeStartingTerminal(ownWindowLine);
            }
            f.terminal.reset();
            return f;
        } catch (const VoxlineError& e) {
            // With no terminal to fall back on, the window's error is the one reported.
            if (!f.terminal) throw;
            noWindow = e.what();
        }
    }
    // Without a terminal, this is reached only when no display is named, and then noTerminal was
    // set above.
    if (!f.terminal) throw *noTerminal;
    useTerminal(f);
    if (noWindow) f.notices.push_back("No window of its own, so it runs here: " + *noWindow);
    return f;
}

}  // namespace voxline
