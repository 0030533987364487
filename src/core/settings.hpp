// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ten values kept in Voxline.cfg, the file's format, and the colour schemes.
#include <filesystem>
#include <string>
#include <vector>

namespace voxline {

// The memo a new settings file holds (155 characters, ending with a blank).
inline const std::string startupMemoText =
    "The startup configuration is: Color - Black on White (for Laptops with LCD      screen), "
    "Feedback - Beep, Hand - Left, Macro Menu - Vocal, Typomatic - Off ";

struct Settings {
    std::string portSettingNumber = "9";  // "1" to "16", or "" while no setting is accepted
    std::string feedback = "2";           // "1" Silent, "2" Beep
    std::string macroMenuMode = "1";      // "0" Quiet, "1" Vocal
    std::string hand = "L";               // "L" or "R"
    int colourScheme = 3;                 // 1 Color, 2 White on Blk., 3 Blk. on White
    int memoStored = 1;                   // 0 or 1
    std::string memoDisplayText = startupMemoText;
    std::string memoSpokenText = startupMemoText;
    std::string typomatic = "O";  // "O" Off, "N" On
    int portConfirmed = 0;        // 0 or 1
    bool operator==(const Settings&) const = default;
};

// What a read found wrong with the file, in words for the user; empty when the file was sound.
struct SettingsReport {
    std::vector<std::string> problems;
};

// Reads the file. The last complete group of ten values is in force; missing values and values
// outside their legal sets take their defaults, and each such repair is named in the report.
// Throws FileNotFound when the file is missing.
Settings readSettings(const std::filesystem::path& path, SettingsReport& report);
void writeSettings(const std::filesystem::path& path, const Settings& settings);
void writeDefaultSettings(const std::filesystem::path& path);

struct Colours {
    int textColour = 0, backColour = 0, borderColour = 0;
    int statusForeColour = 0, statusBackColour = 0, listColour = 0;
};

// Sets the six colours from the scheme; any other scheme leaves them as they were.
void applyColourScheme(int colourScheme, Colours& colours);
// "Color", "White on Blk." or "Blk. on White"; "" for another number.
std::string colourSchemeName(int colourScheme);

}  // namespace voxline
