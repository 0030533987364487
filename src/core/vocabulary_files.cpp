// SPDX-License-Identifier: GPL-3.0-or-later
// Word.dic and Macro.Lst: records of two and three whole lines.
#include "core/vocabulary_files.hpp"

#include <array>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"

namespace voxline {

namespace {

// What one kind of file calls its records, for the report.
struct RecordKind {
    const char* single;  // "word"
    const char* plural;  // "words"
};

constexpr RecordKind wordRecords{"word", "words"};
constexpr RecordKind macroRecords{"macro", "macros"};

// Reads the file line by line and hands each complete record of N lines to add, as its fields.
// Every complete record is loaded; a partial one at the end is reported and left out, and the
// file as it was is kept. A file of more records than the program reads is refused whole as too
// large: even empty records cost memory, so a file of nothing but line ends would otherwise take
// far more than itself.
template <std::size_t N, class Add>
void readRecords(const std::filesystem::path& path, const RecordKind& kind, LoadReport& report,
                 Add add) {
    std::array<std::string, N> fields;
    std::size_t filled = 0, records = 0;
    readLines(path, [&](std::string&& line) {
        if (filled == 0 && records == maxRecordsRead) {
            throw FileTooLarge(path.string(), "it holds more than the " +
                                                  std::to_string(maxRecordsRead) + " " +
                                                  kind.plural + " the program reads");
        }
        fields[filled++] = std::move(line);
        if (filled < N) return;
        add(fields);
        filled = 0;
        ++records;
    });
    // A list larger than its capacity keeps every entry, and the save writes them all; the
    // menus tell the user when they refuse an addition to it.
    if (filled != 0) {
        const std::string fileName = path.filename().string();
        report.problems.push_back(fileName + " ends with an unfinished " + kind.single + " (" +
                                  std::to_string(filled) + " of its " + std::to_string(N) +
                                  " lines); it is left out.");
        report.problems.push_back(keepBackupCopy(path));
    }
}

}  // namespace

ExceptionList loadWordFile(const std::filesystem::path& path, LoadReport& report) {
    ExceptionList words;
    readRecords<2>(path, wordRecords, report, [&](std::array<std::string, 2>& f) {
        words.push_back({std::move(f[0]), std::move(f[1])});
    });
    words.shrink_to_fit();
    return words;
}

MacroList loadMacroFile(const std::filesystem::path& path, LoadReport& report) {
    MacroList macros;
    readRecords<3>(path, macroRecords, report, [&](std::array<std::string, 3>& f) {
        macros.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2])});
    });
    macros.shrink_to_fit();
    return macros;
}

ExceptionList defaultWordList() {
    return {{"WINE", "wyne"}};
}

MacroList defaultMacroList() {
    return {{"T", "the", "the"}};
}

void writeDefaultWordFile(const std::filesystem::path& path) {
    saveWordFile(path, defaultWordList());
}

void writeDefaultMacroFile(const std::filesystem::path& path) {
    saveMacroFile(path, defaultMacroList());
}

void saveWordFile(const std::filesystem::path& path, const ExceptionList& words) {
    // Written from the list itself: a save never holds a second copy of it.
    writeLines(path, words.size() * 2, [&](std::size_t i) -> std::string_view {
        const ExceptionWord& w = words[i / 2];
        return i % 2 == 0 ? w.word : w.phoneticSpelling;
    });
}

void saveMacroFile(const std::filesystem::path& path, const MacroList& macros) {
    writeLines(path, macros.size() * 3, [&](std::size_t i) -> std::string_view {
        const Macro& m = macros[i / 3];
        return i % 3 == 0 ? m.macroKey : i % 3 == 1 ? m.phrase : m.spokenForm;
    });
}

}  // namespace voxline
