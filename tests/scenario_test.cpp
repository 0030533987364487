// SPDX-License-Identifier: GPL-3.0-or-later
// Scenarios kept as data: each folder under tests/data/scenarios holds what the user typed and
// what must come of it.
//   keys      the keys, in the test notation (line ends are ignored)
//   args      optional, one command-line argument per line
//   files/    optional, files placed in the program's folder first; their lines get CR LF
//   screen    rows to check, one per line as "RR:text" (the row without its trailing blanks,
//             written in UTF-8; code page 437 glyphs such as ═ stand for themselves)
//   sent      optional, the utterances the synthesizer must receive, one per line; \0 is the
//             blank marker and \r the carriage return
//   exit      optional, the exit status; without it the program must still be waiting for keys
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> linesOf(const fs::path& p) {
    std::vector<std::string> out;
    std::ifstream in(p);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// UTF-8 text to code page 437 bytes.
std::string toCp437(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        auto code = terminal::Cp437::fromCodePoint(cp);
        out.push_back(code ? static_cast<char>(*code) : '?');
    }
    return out;
}

std::string unescape(const std::string& t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\\' && i + 1 < t.size() && (t[i + 1] == '0' || t[i + 1] == 'r')) {
            out.push_back(t[i + 1] == '0' ? '\0' : '\r');
            ++i;
        } else {
            out.push_back(t[i]);
        }
    }
    return out;
}

std::vector<fs::path> scenarios() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(fs::path(VOXLINE_DATA_DIR) / "scenarios"))
        if (e.is_directory()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Scenarios, EachFolderPlaysAsWritten) {
    const auto all = scenarios();
    ASSERT_FALSE(all.empty());
    for (const fs::path& dir : all) {
        SCOPED_TRACE(dir.filename().string());
        testing::Headless h;
        if (fs::exists(dir / "files"))
            for (const auto& f : fs::directory_iterator(dir / "files"))
                h.writeFile(f.path().filename().string(), testing::crlfLines(linesOf(f.path())));
        std::string keys;
        for (const std::string& l : linesOf(dir / "keys")) keys += l;
        h.type(keys);
        const std::vector<std::string> args =
            fs::exists(dir / "args") ? linesOf(dir / "args") : std::vector<std::string>{};
        const std::optional<int> status = h.run(args);

        if (fs::exists(dir / "exit")) {
            EXPECT_EQ(status, std::stoi(linesOf(dir / "exit").at(0)));
        } else {
            EXPECT_EQ(status, std::nullopt) << "the program ended before its keys did";
        }
        for (const std::string& line : linesOf(dir / "screen")) {
            const std::size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos) << line;
            const int row = std::stoi(line.substr(0, colon));
            EXPECT_EQ(h.text(row), toCp437(line.substr(colon + 1))) << "row " << row;
        }
        if (fs::exists(dir / "sent")) {
            std::vector<std::string> want;
            for (const std::string& l : linesOf(dir / "sent")) want.push_back(unescape(l));
            EXPECT_EQ(h.link.sent, want);
        }
    }
}

}  // namespace
}  // namespace voxline
