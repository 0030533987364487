// SPDX-License-Identifier: GPL-3.0-or-later
// Word.dic and Macro.Lst on a real file system: defaults, round trips, counts and broken files.
#include "core/vocabulary_files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::bytesOf;
using testing::put;

// Saves and loads the word and macro files in a temporary folder and compares raw bytes, loaded
// lists and reported problems. Both formats are plain runs of lines, saved with CRLF after each:
// two lines make a word and three make a macro. The linesOf overloads flatten a loaded list back
// into such lines, and the FileKind constants wrap loader and flattening together, so one test
// body can check either format against the lines it wrote.
const auto& crlf = testing::crlfLines;

// The order must be that of the file, word first and then its spelling, because the tests compare
// the result with the file's own lines.
std::vector<std::string> linesOf(const ExceptionList& words) {
    std::vector<std::string> lines;
    for (const ExceptionWord& w : words) lines.insert(lines.end(), {w.word, w.phoneticSpelling});
    return lines;
}

std::vector<std::string> linesOf(const MacroList& macros) {
    std::vector<std::string> lines;
    for (const Macro& m : macros) lines.insert(lines.end(), {m.macroKey, m.phrase, m.spokenForm});
    return lines;
}

// The two kinds of file, so that one test can run over both.
struct FileKind {
    const char* fileName;
    // Divides a file's lines into records: with 3 lines to a macro, 7 lines give two macros and
    // one line left over.
    std::size_t linesPerRecord;
    std::size_t capacity;
    const char* plural;
    // The noun the loader is expected to use in its message about an unfinished record.
    const char* single;
    // Returns the loaded records as flat lines, so the result's size is the number of complete
    // records times linesPerRecord.
    std::function<std::vector<std::string>(const fs::path&, LoadReport&)> loadLines;
};

const FileKind wordFile{
    "Word.dic", 2,
    500,        "words",
    "word",     [](const fs::path& p, LoadReport& r) { return linesOf(loadWordFile(p, r)); }};
const FileKind macroFile{
    "Macro.Lst", 3,
    1000,        "macros",
    "macro",     [](const fs::path& p, LoadReport& r) { return linesOf(loadMacroFile(p, r)); }};

// GoogleTest builds a new fixture object for each test, so each test gets its own TempDir and sees
// no files from another.
class VocabularyFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = tmp.path(); }
    testing::TempDir tmp;
    fs::path dir;
};

TEST_F(VocabularyFilesTest, NewFilesHoldOneWordAndOneMacro) {
    writeDefaultWordFile(dir / "Word.dic");
    writeDefaultMacroFile(dir / "Macro.Lst");
    EXPECT_EQ(bytesOf(dir / "Word.dic"), "WINE\r\nwyne\r\n");
    EXPECT_EQ(bytesOf(dir / "Macro.Lst"), "T\r\nthe\r\nthe\r\n");

    LoadReport report;
    EXPECT_EQ(loadWordFile(dir / "Word.dic", report), (ExceptionList{{"WINE", "wyne"}}));
    EXPECT_EQ(loadMacroFile(dir / "Macro.Lst", report), (MacroList{{"T", "the", "the"}}));
    EXPECT_TRUE(report.problems.empty());
}

TEST_F(VocabularyFilesTest, FieldsSurviveSavingAndLoadingAsTheyAre) {
    // There is no quoting or escaping in the format, so commas, quotes, leading blanks, NUL, 0x1A,
    // high bytes and empty fields must come back unchanged. None of the fields holds a CR or LF,
    // since those end a line. The s suffix keeps the text after an embedded NUL.
    const ExceptionList words = {
        {"ZZ", "zz"},  // list order is kept, not sorted
        {"wine, red", "\"wyne\", red"},
        {"  LEADING", "   blanks"},
        {"", ""},
        {"NUL\0IN"s, "\x1a\xe1\xff"},
        {std::string(100000, 'W'), "long"},
    };
    const MacroList macros = {
        {"F2", "Hello, how are you?", "hello, how are you"},
        {"q", " \"quoted\" ", ",,,"},
        {"\0"s, "", "\0\0"s},
    };
    saveWordFile(dir / "Word.dic", words);
    saveMacroFile(dir / "Macro.Lst", macros);
    EXPECT_EQ(bytesOf(dir / "Word.dic"), crlf(linesOf(words)));
    EXPECT_EQ(bytesOf(dir / "Macro.Lst"), crlf(linesOf(macros)));

    LoadReport report;
    EXPECT_EQ(loadWordFile(dir / "Word.dic", report), words);
    EXPECT_EQ(loadMacroFile(dir / "Macro.Lst", report), macros);
    EXPECT_TRUE(report.problems.empty());
}

TEST_F(VocabularyFilesTest, EmptyListsGiveEmptyFilesThatLoadAsEmptyLists) {
    saveWordFile(dir / "Word.dic", {});
    saveMacroFile(dir / "Macro.Lst", {});
    // No records means zero bytes, without even a lone line end, which would read back as an empty
    // line.
    EXPECT_EQ(bytesOf(dir / "Word.dic"), "");
    EXPECT_EQ(bytesOf(dir / "Macro.Lst"), "");
    LoadReport report;
    EXPECT_TRUE(loadWordFile(dir / "Word.dic", report).empty());
    EXPECT_TRUE(loadMacroFile(dir / "Macro.Lst", report).empty());
    EXPECT_TRUE(report.problems.empty());
}

TEST_F(VocabularyFilesTest, LineEndsOfEveryKindAndNoFinalOne) {
    // LF, CR and CRLF each end one line, also when mixed in one file, and the last line may lack
    // its end. If CRLF counted as two ends, an empty line would slip in and shift every later
    // field into the wrong place.
    const std::string variants[] = {"A\nalpha\nB\nbeta\n", "A\ralpha\rB\rbeta\r",
                                    "A\r\nalpha\nB\rbeta", "A\r\nalpha\r\nB\r\nbeta"};
    for (const std::string& bytes : variants) {
        SCOPED_TRACE(bytes);
        put(dir / "Word.dic", bytes);
        LoadReport report;
        EXPECT_EQ(loadWordFile(dir / "Word.dic", report),
                  (ExceptionList{{"A", "alpha"}, {"B", "beta"}}));
        EXPECT_TRUE(report.problems.empty());
    }
}

// Every complete record loads, however many there are; a partial one at the end is left out
// and the file is kept beside it.
TEST_F(VocabularyFilesTest, EveryCompleteRecordLoadsAndAPartialOneIsReportedAndKept) {
    struct Case {
        const FileKind& kind;
        std::size_t records;
        std::size_t extraLines;
    };
    const Case cases[] = {
        {wordFile, 0, 1},     {wordFile, 1, 0},     {wordFile, 301, 0},   {wordFile, 302, 1},
        {wordFile, 500, 0},   {wordFile, 2000, 0},  {wordFile, 2000, 1},  {macroFile, 0, 2},
        {macroFile, 701, 0},  {macroFile, 702, 1},  {macroFile, 1000, 2}, {macroFile, 1001, 0},
        {macroFile, 2000, 0}, {macroFile, 2000, 1},
    };
    for (const Case& c : cases) {
        const std::string name = c.kind.fileName;
        SCOPED_TRACE(name + " with " + std::to_string(c.records) + " records and " +
                     std::to_string(c.extraLines) + " lines more");
        std::vector<std::string> lines;
        // For 702 macros and 1 extra line this writes 702 * 3 + 1 = 2107 lines, "field 0" to
        // "field 2106". The numbering makes a lost or shifted line show up in the comparison.
        for (std::size_t i = 0; i < c.records * c.kind.linesPerRecord + c.extraLines; ++i) {
            lines.push_back("field " + std::to_string(i));
        }
        const std::string bytes = crlf(lines);
        const fs::path file = dir / name, copy = dir / (name + ".bak");
        // All cases share one folder and repeat the file names, so a copy left by an earlier case
        // would make the check for its absence fail.
        fs::remove(copy);
        put(file, bytes);

        LoadReport report;
        std::vector<std::string> loaded = c.kind.loadLines(file, report);
        // Cuts the extra lines off to give the expected result: 2107 lines become 2106, exactly
        // 702 macros.
        lines.resize(c.records * c.kind.linesPerRecord);
        EXPECT_EQ(loaded, lines);

        std::vector<std::string> problems;
        // A list over its capacity is no problem of the file: every entry is kept.
        if (c.extraLines > 0) {
            // For 1000 macros and 2 extra lines the message reads "Macro.Lst ends with an
            // unfinished macro (2 of its 3 lines); it is left out."
            problems.push_back(name + " ends with an unfinished " + c.kind.single + " (" +
                               std::to_string(c.extraLines) + " of its " +
                               std::to_string(c.kind.linesPerRecord) + " lines); it is left out.");
            problems.push_back("The file as it was is kept as " + name + ".bak.");
            EXPECT_EQ(bytesOf(copy), bytes);
        } else {
            EXPECT_FALSE(fs::exists(copy));
        }
        EXPECT_EQ(report.problems, problems);
        // Loading must leave the file itself untouched, even when a copy was made.
        EXPECT_EQ(bytesOf(file), bytes);
    }
}

TEST_F(VocabularyFilesTest, BinaryGarbageLoadsWhatItCanAndSavesBackTheSame) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 gen(11);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        for (int i = 0; i < 3000; ++i) {
            unsigned r = gen();
            // One draw serves three choices: about one byte in six is taken from CR, LF, NUL and
            // 0x1A, picked by the bits from 8 up, and the others are the byte at bits 16 to 23.
            // That makes line ends frequent enough to give many short records.
            bytes += (r % 6 == 0) ? "\r\n\0\x1a"[(r >> 8) % 4] : char(r >> 16);
        }
        for (const FileKind* kind : {&wordFile, &macroFile}) {
            const fs::path file = dir / kind->fileName;
            fs::remove(dir / (std::string(kind->fileName) + ".bak"));
            put(file, bytes);
            LoadReport report;
            const std::vector<std::string> loaded = kind->loadLines(file, report);
            // The plain line reader gives the reference: the loader must return the same lines
            // from the start, short only of the remainder that fills no record.
            const std::vector<std::string> all = readLineFile(file);
            EXPECT_EQ(loaded.size(), all.size() - all.size() % kind->linesPerRecord);
            EXPECT_TRUE(std::equal(loaded.begin(), loaded.end(), all.begin()));
            // A problem is reported exactly when lines are left over, so garbage inside a complete
            // record is no problem in itself.
            EXPECT_EQ(report.problems.empty(), all.size() % kind->linesPerRecord == 0);
            if (!report.problems.empty()) {
                EXPECT_EQ(bytesOf(dir / (std::string(kind->fileName) + ".bak")), bytes);
            }
        }
        LoadReport report;
        // Word.dic still holds the random bytes here. Saving writes only the complete records,
        // with CRLF ends, so the bytes may change, but the fields must load back the same.
        const ExceptionList words = loadWordFile(dir / "Word.dic", report);
        saveWordFile(dir / "Word.dic", words);
        EXPECT_EQ(loadWordFile(dir / "Word.dic", report), words);
    }
}

// A missing file throws, which keeps it apart from an empty one, which loads as an empty list.
TEST_F(VocabularyFilesTest, MissingFilesAreNotFound) {
    LoadReport report;
    EXPECT_THROW(loadWordFile(dir / "Word.dic", report), FileNotFound);
    EXPECT_THROW(loadMacroFile(dir / "Macro.Lst", report), FileNotFound);
}

}  // namespace
}  // namespace voxline
