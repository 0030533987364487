// SPDX-License-Identifier: GPL-3.0-or-later
// The word-file and macro-file loaders on any bytes: every complete record loads, the lists
// are saved, and the saved files load as the same lists and save as the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/vocabulary_files.hpp"
#include "fuzz_support.hpp"
#include "platform/errors.hpp"
#include "platform/line_file.hpp"

using namespace voxline;

namespace {

// One body checks both file kinds: load, save, load again, save again, all on the same path. The
// loader and saver come in as plain function pointers, so the two lists are held to the same
// rules.
template <typename List>
void roundTrip(const std::string& bytes, const char* name, std::size_t linesPerRecord,
               List (*load)(const std::filesystem::path&, LoadReport&),
               void (*save)(const std::filesystem::path&, const List&)) {
    testing::TempDir dir;
    const auto path = dir.path() / name;
    testing::put(path, bytes);
    LoadReport report;
    const List first = load(path, report);
    // The division drops an unfinished record at the end: seven lines at three per record must
    // give two entries, and the odd line counts for nothing.
    fuzz::check(first.size() == splitLines(bytes).size() / linesPerRecord,
                std::string(name) + ": a complete record was not loaded");
    try {
        save(path, first);
    } catch (const FileWriteError& e) {
        fuzz::broken(std::string(name) + ": the loaded list cannot be saved: " + e.what());
    }
    // Taken now because the second save overwrites this same path.
    const std::string saved = testing::bytesOf(path);
    LoadReport again;
    const List second = load(path, again);
    fuzz::check(second == first, std::string(name) + ": the saved list loads differently");
    // A list of 500 entries must reload without a complaint; from 501 on, problems are accepted,
    // but the lists must still be equal.
    fuzz::check(again.problems.empty() || first.size() > 500,
                std::string(name) + ": the saved file has problems");
    save(path, second);
    fuzz::check(testing::bytesOf(path) == saved,
                std::string(name) + ": saving the same list gave other bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Both loaders get the same input, read as two-line records here and as three-line records
    // below.
    roundTrip<ExceptionList>(bytes, "Word.dic", 2, loadWordFile, saveWordFile);
    roundTrip<MacroList>(bytes, "Macro.Lst", 3, loadMacroFile, saveMacroFile);
    return 0;
}
