// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The box of the configuration screen: rows 15 to 24, with the selection keys and the values.
#include <string>

#include "platform/text_screen.hpp"

namespace voxline {

struct SettingsBoxTexts {
    std::string feedback, hand, macroMenu;
    std::string colorMark, whiteOnBlackMark, blackOnWhiteMark;
    std::string com, baud, parity, dataBits, stopBits;
    std::string typomatic;
};

// Draws the box in the current colours, its columns placed from the anchor; the cursor is hidden.
// The borders stay on rows 15 and 24 and the content rows on 16 to 23.
void drawSettingsBox(TextScreen& scr, int anchorRow, int anchorColumn, const SettingsBoxTexts& t);

}  // namespace voxline
