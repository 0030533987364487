// SPDX-License-Identifier: GPL-3.0-or-later
// The folders of src/ include one another only downwards, in the order src/README.md writes down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace voxline {
namespace {

namespace fs = std::filesystem;

// For each folder of src/ ("core", and "main.cpp" for the entry file), what it may include.
using LayerRules = std::map<std::string, std::set<std::string>>;

struct Include {
    std::string file;  // relative to src/
    int line;
    std::string target;  // as the include names it
};

std::string withoutSlash(std::string name) {
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

// The texts between pairs of backquotes.
std::vector<std::string> quotedNames(const std::string& cell) {
    std::vector<std::string> names;
    for (std::size_t open = cell.find('`'); open != std::string::npos;) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string::npos) break;
        names.push_back(cell.substr(open + 1, close - open - 1));
        open = cell.find('`', close + 1);
    }
    return names;
}

// The rows of the table "| `folder` | job | `a/` `b/` |": the first cell names the folder, the
// third the folders it may include.
LayerRules parseLayerTable(const std::string& text) {
    LayerRules rules;
    std::istringstream in(text);
    for (std::string row; std::getline(in, row);) {
        if (row.rfind("| `", 0) != 0) continue;
        std::vector<std::string> cells;
        std::istringstream cellsIn(row.substr(1));
        for (std::string cell; std::getline(cellsIn, cell, '|');) cells.push_back(cell);
        if (cells.size() < 3) continue;
        const std::vector<std::string> folder = quotedNames(cells[0]);
        if (folder.empty()) continue;
        std::set<std::string>& allowed = rules[withoutSlash(folder[0])];
        for (const std::string& name : quotedNames(cells[2])) allowed.insert(withoutSlash(name));
    }
    return rules;
}

// The name in an include line: `#include "name"`, blanks allowed around the "#"; "" for any
// other line.
std::string includedName(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return "";
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || line[i] != '"') return "";
    const std::size_t end = line.find('"', i + 1);
    return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

std::vector<Include> includesOf(const std::string& file, const std::string& text) {
    std::vector<Include> found;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (std::string name = includedName(line); !name.empty())
            found.push_back({file, number, name});
    }
    return found;
}

// The folder a path of src/ belongs to: its first part, or the file itself at the top.
std::string layerOf(const std::string& path) {
    const auto slash = path.find('/');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

// One message per include against the rules, naming the file and the line.
std::vector<std::string> violations(const LayerRules& rules, const std::vector<Include>& includes) {
    std::vector<std::string> found;
    for (const Include& inc : includes) {
        const std::string where = inc.file + ":" + std::to_string(inc.line) + ": ";
        const std::string from = layerOf(inc.file);
        const auto rule = rules.find(from);
        if (rule == rules.end()) {
            found.push_back(where + from + " has no row in the table of layers");
            continue;
        }
        if (inc.target.find('/') == std::string::npos) {
            found.push_back(where + "\"" + inc.target + "\" names no folder");
            continue;
        }
        const std::string to = layerOf(inc.target);
        if (to != from && rule->second.count(to) == 0)
            found.push_back(where + from + "/ may not include " + inc.target);
    }
    return found;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

const fs::path sourceDir = VOXLINE_SOURCE_DIR;

TEST(Layering, EveryIncludeOfSrcRunsDownTheOrderOfTheReadme) {
    const LayerRules rules = parseLayerTable(readText(sourceDir / "README.md"));
    ASSERT_FALSE(rules.empty()) << "src/README.md has no table of layers";
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
        const std::string file = fs::relative(entry.path(), sourceDir).generic_string();
        for (Include& inc : includesOf(file, readText(entry.path()))) includes.push_back(inc);
    }
    ASSERT_FALSE(includes.empty());
    for (const std::string& v : violations(rules, includes)) ADD_FAILURE() << "src/" << v;
}

TEST(Layering, TheOrderHasNoCycleAndOnlyMainIncludesApp) {
    const LayerRules rules = parseLayerTable(readText(sourceDir / "README.md"));
    ASSERT_TRUE(rules.count("app") && rules.count("main.cpp") && rules.count("platform"));
    for (const auto& [folder, allowed] : rules) {
        if (folder == "main.cpp") continue;
        EXPECT_EQ(allowed.count("app"), 0u) << folder << " includes app/";
    }
    // Depth-first search from every folder; a folder met again on its own path closes a cycle.
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    auto visit = [&](auto& self, const std::string& folder) -> void {
        state[folder] = 1;
        path.push_back(folder);
        const auto rule = rules.find(folder);
        if (rule != rules.end())
            for (const std::string& next : rule->second) {
                if (next == folder) continue;
                if (state[next] == 1) {
                    std::string cycle;
                    for (auto p = std::find(path.begin(), path.end(), next); p != path.end(); ++p)
                        cycle += *p + " -> ";
                    ADD_FAILURE() << "cycle: " << cycle << next;
                } else if (state[next] == 0) {
                    self(self, next);
                }
            }
        path.pop_back();
        state[folder] = 2;
    };
    for (const auto& [folder, allowed] : rules)
        if (state[folder] == 0) visit(visit, folder);
}

// The checker itself, on a table and includes written here: it must catch what runs upwards or
// sideways and name the file and the line.
TEST(Layering, AnIncludeAgainstTheOrderIsNamedWithItsFileAndLine) {
    const LayerRules rules = parseLayerTable(
        "| folder | job | may include |\n"
        "|---|---|---|\n"
        "| `core/` | the ground | `platform/` |\n"
        "| `talk/` | a screen | `core/` `platform/` |\n"
        "| `macros/` | a screen | `core/` `platform/` |\n"
        "| `app/` | the top | `talk/` `macros/` `core/` |\n"
        "| `main.cpp` | the entry | `app/` `core/` |\n");
    const std::string text =
        "#include <vector>\n"              // 1: the standard library is always allowed
        "#include \"talk/a.hpp\"\n"        // 2: its own folder
        "#include \"core/session.hpp\"\n"  // 3: down
        "  #  include \"macros/b.hpp\"\n"  // 4: sideways, between two screens
        "// #include \"app/c.hpp\"\n"      // 5: a comment is no include
        "#include \"app/program.hpp\"\n"   // 6: up
        "#include \"loose.hpp\"\n";        // 7: in no folder
    const std::vector<std::string> expected = {
        "talk/a.cpp:4: talk/ may not include macros/b.hpp",
        "talk/a.cpp:6: talk/ may not include app/program.hpp",
        "talk/a.cpp:7: \"loose.hpp\" names no folder",
    };
    EXPECT_EQ(violations(rules, includesOf("talk/a.cpp", text)), expected);

    const struct {
        Include inc;
        bool allowed;
    } cases[] = {
        {{"main.cpp", 1, "app/program.hpp"}, true},
        {{"app/program.cpp", 1, "talk/talk_screen.hpp"}, true},
        {{"core/session.hpp", 1, "platform/keyboard.hpp"}, true},
        {{"core/session.hpp", 2, "talk/talk_screen.hpp"}, false},
        {{"macros/menu.cpp", 3, "app/program.hpp"}, false},
        {{"words/word_menu.cpp", 9, "core/session.hpp"}, false},  // a folder with no row
    };
    for (const auto& c : cases)
        EXPECT_EQ(violations(rules, {c.inc}).empty(), c.allowed)
            << c.inc.file << " -> " << c.inc.target;
}

}  // namespace
}  // namespace voxline
