// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/shell_to_dos.hpp"

#include "core/key_reading.hpp"

namespace voxline {

Entry shellToDos(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.setColours(7, 0);
    scr.setBorder(0);
    scr.setWindow(1, TextScreen::rows);
    scr.clearWindow();
    // The word every shell knows in small letters: sh, bash and zsh have no "EXIT".
    const char* heading = "Type exit to return";
    scr.locate(1, 1);
    scr.write(heading);
    const std::string problem = s.io.shell.run(heading);
    if (!problem.empty()) {
        scr.locate(3, 1);
        scr.write(problem.substr(0, TextScreen::columns - 1));
        scr.locate(5, 1);
        scr.write("Press any key to continue");
        waitKey(s);
    }
    scr.setWindow(1, 24);
    scr.clearWindow();
    return Entry::EnterConfigurationScreen;
}

}  // namespace voxline
