// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/config_rows.hpp"

namespace voxline::testing {

// Builds the expected configuration screen as eleven text rows, index 0 standing for row 15, from
// the values a test supplies. Texts are laid over a blank row in list order, so a later one
// overwrites an earlier one where they overlap. The right-hand fields are then written over
// finished rows, which ties them to the order in which the rows are pushed.
std::string placed(const std::vector<std::pair<int, std::string>>& texts) {
    std::string row(80, ' ');
    for (const auto& [column, text] : texts) row.replace(column - 1, text.size(), text);
    return row;
}

std::vector<std::string> configRows(const ConfigValues& v) {
    const std::string bar = "\xB3";
    // The bars come last in the list, so they stay visible even where a long option or value
    // reaches their column.
    auto content = [&](const std::string& label, const std::string& option,
                       const std::string& value) {
        return placed({{1, label}, {17, option}, {40, value}, {15, bar}, {38, bar}, {54, bar}});
    };
    auto mark = [&](int scheme, const char* name) { return v.scheme == scheme ? name : ""; };
    std::vector<std::string> rows;
    const std::string line(80, '\xCD');
    rows.push_back(placed({{1, line},
                           {15, "\xD1"},
                           {38, "\xD1"},
                           {54, "\xD1"},
                           {3, " Selection "},
                           {18, " Press Key in < > "},
                           {42, " Setting "}}));
    rows.push_back(content(" Feedback", "<S>ilent  <B>eep", v.feedback));
    rows.back().replace(55, 25, "Macros(1000 max)   = " + std::to_string(v.macros));
    rows.push_back(content(" Macro Menu", "<Q>uiet  <V>ocal", v.macroMenu));
    rows.back().replace(55, 25, "Words/Exc.(500 max)= " + std::to_string(v.words));
    // Replacing 25 characters by a shorter text shrinks the row: with a count of 1 the text has
    // 22, leaving 77, so blanks restore the 80.
    for (std::string* r : {&rows[1], &rows[2]}) r->resize(80, ' ');
    rows.push_back(content(" Hand", "<L>eft  <R>ight", v.hand));
    rows.push_back(content(" Typomatic", "<O>ff o<N>", v.typomatic));
    rows.push_back(content(" Screen", "<F5> - White on Blk.", mark(2, "White on Blk.")));
    rows.push_back(content("", "<F6> - Blk. on White", mark(3, "Blk. on White")));
    rows.push_back(content("", "<F7> - Color", mark(1, "Color")));
    rows.push_back(content(" Set Port", "<F2>", v.port));
    const bool voice = !v.voice.empty();
    const std::string values[4] = {v.voice, std::to_string(v.rate) + " wpm",
                                   std::to_string(v.volume), v.predict ? "On" : "Off"};
    // Without a voice the loop runs for index 3 alone, so prediction stays on row 22 (4 + 3 =
    // index 7) and is marked by default.
    const int chosen = v.chosen >= 0 ? v.chosen : voice ? 0 : 3;
    for (int i = voice ? 0 : 3; i < 4; ++i) {
        std::string text = (i == chosen ? "\x10" : " ") + v.labels[i] + values[i];
        // Pads or cuts to exactly 25, keeping the row at 80 columns even with a long voice name.
        text.resize(25, ' ');
        rows[static_cast<std::size_t>(4 + i)].replace(55, 25, text);
    }
    rows.push_back(placed({{1, line}, {15, "\xCF"}, {38, "\xCF"}, {54, "\xCF"}}));
    rows.push_back(
        "<Esc>-Talk   <F1>-Help   <F3>-Shell/DOS                          CONFIGURATION  ");
    return rows;
}

}  // namespace voxline::testing
