// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The corrected words (Word.dic) and the macros (Macro.Lst): the lists and their files.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace voxline {

struct ExceptionWord {
    std::string word;  // held in capitals
    std::string phoneticSpelling;
    bool operator==(const ExceptionWord&) const = default;
};

struct Macro {
    std::string macroKey;  // held in capitals; "F2" to "F8" are the instant-talk macros
    std::string phrase;
    std::string spokenForm;
    bool operator==(const Macro&) const = default;
};

using ExceptionList = std::vector<ExceptionWord>;
using MacroList = std::vector<Macro>;
constexpr std::size_t wordCapacity = 500;
constexpr std::size_t macroCapacity = 1000;
// The most records a load accepts from one file: ten times the larger capacity. A file of more
// is refused as too large, which bounds the memory that a file of empty records can take.
constexpr std::size_t maxRecordsRead = 10000;

// What a load found wrong with a file, in words for the user; empty when the file was sound.
struct LoadReport {
    std::vector<std::string> problems;
};

// Load every complete record in file order. A trailing partial record is reported and left out,
// and the file as it was is kept beside it so that nothing in it is lost at the next save.
// Throw FileNotFound when the file is missing, and FileTooLarge beyond maxRecordsRead records.
ExceptionList loadWordFile(const std::filesystem::path& path, LoadReport& report);
MacroList loadMacroFile(const std::filesystem::path& path, LoadReport& report);

// The content of a new file: the corrected word WINE, and the macro T for "the".
ExceptionList defaultWordList();
MacroList defaultMacroList();

void writeDefaultWordFile(const std::filesystem::path& path);
void writeDefaultMacroFile(const std::filesystem::path& path);
void saveWordFile(const std::filesystem::path& path, const ExceptionList& words);
void saveMacroFile(const std::filesystem::path& path, const MacroList& macros);

}  // namespace voxline
