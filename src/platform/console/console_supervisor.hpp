// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The small parent process that keeps watch over the program on a virtual console. A console
// whose keyboard is left in medium-raw mode cannot be used without a second machine, and a
// program killed with SIGKILL restores nothing; so the parent, which does nothing else, gives
// the keyboard mode and the termios settings back however the program ended. Killed itself,
// it takes the program with it (a hang-up, which saves and ends and gives the keyboard back, a
// stopped program woken for it), so that the login shell never shares the console with a
// program still running.
namespace voxline::console {

// True when the program is to run on the console front-end: VOXLINE_UI=console, or no
// VOXLINE_UI and a controlling terminal that is a Linux virtual console.
bool consoleWanted();

// Called first in main, before any thread starts. Where the console is wanted, forks: the child
// returns and runs the program, the parent supervises it and ends with its status, never
// returning. Elsewhere it returns at once.
void superviseConsole();

}  // namespace voxline::console
