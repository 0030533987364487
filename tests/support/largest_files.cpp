// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/largest_files.hpp"

#include <sys/wait.h>

#include "core/vocabulary_files.hpp"
#include "platform/line_file.hpp"
#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {

namespace {

// Builds the three data files at the size limit and measures the real program's peak memory over
// them. writeLargestFiles() fills a directory in one of the shapes from largestShapes();
// peakMemoryOfARun() then drives the program there on a pseudo-terminal, from banner through
// notices to the talk screen and F10. Each wait on the program has this bound of its own, not one
// for the whole run.
constexpr int waitMs = 20000;

// Lines of CR LF, count of them, as long as lets them fill the bound together.
std::string linesFilling(std::size_t count) {
    // The 2 is for CR LF. Rounding down keeps the total within the bound: three lines in
    // 16,777,216 bytes get 5,592,403 letters each, 16,777,215 bytes in all. count must not be
    // zero, nor so large that the share falls below 2, as the unsigned result would wrap.
    const std::size_t length = maxFileBytes / count - 2;
    std::string bytes;
    bytes.reserve(maxFileBytes);
    for (std::size_t i = 0; i < count; ++i) {
        bytes.append(length, static_cast<char>('a' + i % 26));
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace

std::vector<LargestShape> largestShapes() {
    return {LargestShape::BareLineEnds, LargestShape::LongLines, LargestShape::ManyRecords};
}

const char* shapeName(LargestShape shape) {
    switch (shape) {
        case LargestShape::BareLineEnds:
            return "bare line ends";
        case LargestShape::LongLines:
            return "long lines";
        case LargestShape::ManyRecords:
            return "many records";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

void writeLargestFiles(const std::filesystem::path& dir, LargestShape shape) {
    const std::string settingsHead = "9\r\n2\r\n1\r\nL\r\n3\r\n0\r\n";
    const std::string settingsTail = "O\r\n1\r\n";
    switch (shape) {
        case LargestShape::BareLineEnds:
            for (const char* name : {"Voxline.cfg", "Word.dic", "Macro.Lst"})
                put(dir / name, std::string(maxFileBytes, '\n'));
            break;
        case LargestShape::LongLines: {
            // The two memos share what head and tail leave: (16,777,216 - 18 - 6) / 2 = 8,388,596
            // bytes each, CR LF included, so the file meets the bound exactly.
            const std::size_t memo = (maxFileBytes - settingsHead.size() - settingsTail.size()) / 2;
            put(dir / "Voxline.cfg", settingsHead + std::string(memo - 2, 'm') + "\r\n" +
                                         std::string(memo - 2, 'n') + "\r\n" + settingsTail);
            // One record each: two lines for a word, three for a macro.
            put(dir / "Word.dic", linesFilling(2));
            put(dir / "Macro.Lst", linesFilling(3));
            break;
        }
        case LargestShape::ManyRecords: {
            // The settings file holds one group at its end, after blank lines: read as groups of
            // empty values, one after another.
            std::string cfg = settingsHead + "\r\n\r\n" + settingsTail;
            // The padding is the bound less the 28 bytes of the group, so this file is exactly
            // full too.
            put(dir / "Voxline.cfg", std::string(maxFileBytes - cfg.size(), '\n') + cfg);
            put(dir / "Word.dic", linesFilling(2 * maxRecordsRead));
            put(dir / "Macro.Lst", linesFilling(3 * maxRecordsRead));
            break;
        }
    }
}

std::optional<long> peakMemoryOfARun(const std::filesystem::path& dir, std::string& failure) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = {"/S"};
    o.workDir = dir;
    PtyProcess p(o);
    if (!p.waitForText("DEMONSTRATION OPTION", waitMs)) {
        failure = "no banner: " + p.screen().dump();
        return std::nullopt;
    }
    p.type("x");
    // Each notice page waits for a key; the talk screen ends the way there.
    for (int pages = 0;; ++pages) {
        const bool came = p.readUntil(
            [&] {
                const std::string s = p.screen().dump();
                return s.find("Instant Talk Keys") != std::string::npos ||
                       s.find("Press any key") != std::string::npos;
            },
            waitMs);
        const std::string shown = p.screen().dump();
        // The page limit ends a run in which the notices never give way to the talk screen.
        if (!came || pages > 20) {
            failure = "the talk screen did not come up: " + shown;
            return std::nullopt;
        }
        if (shown.find("Instant Talk Keys") != std::string::npos) break;
        p.type("k");
        // Waits for the page to change, or the next round could match the old notice and send a
        // key too many. If it does not change, the next round presses again.
        p.readUntil([&] { return p.screen().dump() != shown; }, waitMs);
    }
    p.type("<f10>");
    const std::optional<int> status = p.waitExit(waitMs);
    // The exit status counts only when the program ended by itself, so a death by signal is told
    // apart first.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        failure = "F10 did not end the program with status 0: " + p.output().substr(0, 2000);
        return std::nullopt;
    }
    return p.peakMemoryKb();
}

}  // namespace voxline::testing
