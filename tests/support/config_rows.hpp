// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rows 15 to 25 the configuration screen must show, built from its layout: texts placed at
// their columns on a blank row.
#include <string>
#include <utility>
#include <vector>

namespace voxline::testing {

struct ConfigValues {
    std::string feedback = "Beep", macroMenu = "Vocal", hand = "Left", typomatic = "Off";
    int scheme = 3;                     // 1 Color, 2 White on Blk., 3 Blk. on White
    std::string port = "1,9600,n,8,1";  // the five port texts joined by ","
    int macros = 1, words = 1;
    // The voice's choices on rows 19 to 22 from column 56: the link's voice (none for a
    // hardware synthesizer, which shows only prediction), the rate, the volume, prediction,
    // the line the arrows change (-1: the first shown) and each line's label.
    std::string voice;
    int rate = 175, volume = 100;
    bool predict = false;
    int chosen = -1;
    std::string labels[4] = {"Voice  ", "Rate   ", "Volume ", "Predict "};
};

// An 80-column row of blanks with each text written at its column (counted from 1).
std::string placed(const std::vector<std::pair<int, std::string>>& texts);
// Rows 15 to 25 of the configuration screen.
std::vector<std::string> configRows(const ConfigValues& v);

}  // namespace voxline::testing
