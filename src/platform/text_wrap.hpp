// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text broken into rows at blanks, for the screen's notices and for the messages the program
// leaves in the terminal when it ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace voxline {

// One paragraph cut into rows of at most width characters, broken at blanks; a word longer
// than a row is cut where the row ends. Blanks at a break are dropped.
std::vector<std::string> wrapAtBlanks(std::string_view text, std::size_t width);

// The text as it should be written to fd: where fd is a terminal, each of its lines is wrapped
// at blanks to the terminal's width, so that the terminal does not break words; elsewhere (a
// file, a pipe, a journal) the lines stay whole.
std::string wrappedForTerminal(std::string_view text, int fd);

// Writes the text to fd, wrapped as wrappedForTerminal says, retrying short writes.
void writeWrapped(int fd, std::string_view text);

}  // namespace voxline
