// Word.dic and Macro.Lst: records of two and three whole lines.
#include "core/vocabulary_files.hpp"

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "platform/stop_request.hpp"

namespace voxline {

namespace {

// What one kind of file calls its records, for the report.
struct RecordKind {
    std::size_t linesPerRecord;
    const char* single;  // "word"
};

// Lines between two looks at a pending stop request; a multiple of two and of three.
constexpr std::size_t recordsBetweenStopChecks = 6 * 1024;

constexpr RecordKind wordRecords{2, "word"};
constexpr RecordKind macroRecords{3, "macro"};

// Reads the file's lines and reports what does not fit the record structure. Every complete
// record is loaded; a partial one at the end is left out, and the file as it was is kept.
std::vector<std::string> readRecords(const std::filesystem::path& path, const RecordKind& kind,
                                     LoadReport& report) {
    const std::string bytes = readFileBytes(path);
    std::vector<std::string> lines = splitLines(bytes);
    const std::string fileName = path.filename().string();
    const std::size_t records = lines.size() / kind.linesPerRecord;
    const std::size_t leftOver = lines.size() % kind.linesPerRecord;

    // A list larger than its capacity keeps every entry, and the save writes them all; the
    // menus tell the user when they refuse an addition to it.
    if (leftOver != 0) {
        report.problems.push_back(fileName + " ends with an unfinished " + kind.single + " (" +
                                  std::to_string(leftOver) + " of its " +
                                  std::to_string(kind.linesPerRecord) + " lines); it is left out.");
        report.problems.push_back(keepBackupCopy(path, bytes));
        lines.resize(records * kind.linesPerRecord);
    }
    return lines;
}

}  // namespace

ExceptionList loadWordFile(const std::filesystem::path& path, LoadReport& report) {
    std::vector<std::string> lines = readRecords(path, wordRecords, report);
    ExceptionList words;
    words.reserve(lines.size() / 2);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        if (i % recordsBetweenStopChecks == 0) answerStopRequest();
        words.push_back({std::move(lines[i]), std::move(lines[i + 1])});
    }
    return words;
}

MacroList loadMacroFile(const std::filesystem::path& path, LoadReport& report) {
    std::vector<std::string> lines = readRecords(path, macroRecords, report);
    MacroList macros;
    macros.reserve(lines.size() / 3);
    for (std::size_t i = 0; i < lines.size(); i += 3) {
        if (i % recordsBetweenStopChecks == 0) answerStopRequest();
        macros.push_back({std::move(lines[i]), std::move(lines[i + 1]), std::move(lines[i + 2])});
    }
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
    std::vector<std::string> lines;
    lines.reserve(words.size() * 2);
    for (const ExceptionWord& w : words) {
        lines.push_back(w.word);
        lines.push_back(w.phoneticSpelling);
    }
    writeLineFile(path, lines);
}

void saveMacroFile(const std::filesystem::path& path, const MacroList& macros) {
    std::vector<std::string> lines;
    lines.reserve(macros.size() * 3);
    for (const Macro& m : macros) {
        lines.push_back(m.macroKey);
        lines.push_back(m.phrase);
        lines.push_back(m.spokenForm);
    }
    writeLineFile(path, lines);
}

}  // namespace voxline
