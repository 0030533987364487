// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Chooses where the program runs: a Linux virtual console in medium-raw mode, the terminal when
// it reports every key (the kitty keyboard protocol), else a window of its own where a display
// is available, else the terminal with the keys it can give. VOXLINE_UI=console,
// VOXLINE_UI=terminal or VOXLINE_UI=window overrides the choice.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/console_front_end.hpp"
#include "platform/key_source.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/terminal/terminal_front_end.hpp"
#include "platform/text_screen.hpp"

namespace voxline {

struct FrontEnd {
    std::unique_ptr<console::ConsoleFrontEnd> console;
    std::unique_ptr<terminal::TerminalFrontEnd> terminal;
    // The window, made by the media module; closeWindow closes it.
    std::unique_ptr<KeySource> window;
    std::function<void()> closeWindow;
    // The front-end's own speaker, for when there is no sound device: the console's PC
    // speaker, the terminal's bell, or the window's flash of the border.
    std::unique_ptr<Speaker> bell;
    std::unique_ptr<Shell> shell;
    // Notes for the user at start-up: keys that cannot be seen, a window that could not open.
    std::vector<std::string> notices;

    KeySource& keys();
    // Hands the console or the terminal back, or closes the window. Safe to call more than once.
    void restore();
};

// Opens the front-end. Throws VoxlineError when neither a terminal nor a window can be had.
FrontEnd openFrontEnd(TextScreen& screen);

// Whether this process can reach a display: X11 or Wayland named in the environment.
bool displayNamed();

}  // namespace voxline
