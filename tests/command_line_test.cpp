// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/command_line.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/data_folder.hpp"
#include "support/scoped_env.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
using Action = CommandLine::Action;
namespace fs = std::filesystem;

// The words are read in order, and the first option that answers or is refused settles the action,
// whatever follows it. So "/S --list-voices --help" gives ListVoices with demo already set by the
// /S before it, and "--bogus --help" is refused while "--help --bogus" is not.
TEST(CommandLine, OptionsSwitchAndOtherWords) {
    struct Case {
        std::vector<std::string> args;
        Action action;
        bool demo;
        FolderChoice folder;
        // Compared only when the folder is not the current one. In the last case it is "x"
        // although the choice is Desktop: the later option changes the choice and leaves the
        // earlier path standing.
        std::string folderPath;
        std::string named;  // what the refusal must name
    };
    const auto run = Action::Run;
    const auto here = FolderChoice::Current;
    const Case cases[] = {
        {{}, run, false, here, "", ""},
        {{"/S"}, run, true, here, "", ""},
        {{"one", "/s", "two"}, run, true, here, "", ""},
        {{"--demo"}, run, true, here, "", ""},
        {{"/srv/x"}, run, false, here, "", ""},
        {{"S"}, run, false, here, "", ""},
        {{"-"}, run, false, here, "", ""},
        {{"--", "--bogus", "/S"}, run, true, here, "", ""},
        {{"--help"}, Action::Help, false, here, "", ""},
        {{"-h", "--bogus"}, Action::Help, false, here, "", ""},
        {{"/S", "--version", "--bogus"}, Action::Version, true, here, "", ""},
        {{"--help", "--bogus"}, Action::Help, false, here, "", ""},
        {{"--list-voices"}, Action::ListVoices, false, here, "", ""},
        {{"/S", "--list-voices", "--help"}, Action::ListVoices, true, here, "", ""},
        {{"--bogus", "--help"}, Action::Refuse, false, here, "", "'--bogus'"},
        {{"-s"}, Action::Refuse, false, here, "", "'-s'"},
        {{"--demo=1"}, Action::Refuse, false, here, "", "'--demo=1'"},
        {{"--folder", "/S"}, run, false, FolderChoice::Given, "/S", ""},
        {{"--folder=a b", "/S"}, run, true, FolderChoice::Given, "a b", ""},
        {{"--folder"}, Action::Refuse, false, here, "", "'--folder'"},
        {{"--folder="}, Action::Refuse, false, here, "", "'--folder'"},
        {{"--folder-from-desktop"}, run, false, FolderChoice::Desktop, "", ""},
        {{"--folder", "x", "--folder-from-desktop"}, run, false, FolderChoice::Desktop, "x", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        const CommandLine got = parseCommandLine(c.args);
        EXPECT_EQ(got.action, c.action) << shown;
        // A refusal is judged by its message alone, which must name the argument and hold no line
        // end. The demo and folder columns of the Refuse rows are fillers that nothing compares.
        if (got.action == Action::Refuse) {
            EXPECT_NE(got.problem.find(c.named), std::string::npos) << shown << got.problem;
            EXPECT_EQ(got.problem.find('\n'), std::string::npos) << shown;
            continue;
        }
        EXPECT_EQ(got.demo, c.demo) << shown;
        EXPECT_EQ(got.folder, c.folder) << shown;
        if (c.folder != here) {
            EXPECT_EQ(got.folderPath, c.folderPath) << shown;
        }
    }
}

TEST(CommandLine, UsageNamesTheSwitchTheOptionsTheVariablesAndTheFiles) {
    const std::string usage = usageText();
    for (const char* name :
         {"/S", "--demo", "--folder DIR", "--folder-from-desktop", "--help", "--version",
          "--list-voices", "VOXLINE_COM1", "VOXLINE_COM2", "VOXLINE_VOICE", "VOXLINE_RATE",
          "VOXLINE_VOLUME", "VOXLINE_UI", "VOXLINE_FONT", "XDG_DATA_HOME", "Voxline.cfg",
          "Word.dic", "Macro.Lst"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
    // It fits a terminal of 80 columns.
    std::size_t start = 0;
    // end is the position of the line feed, so end - start leaves it out and a line of exactly 80
    // characters passes.
    for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    // start now stands one past the last line feed, so it equals the size only when no text
    // follows that line feed.
    EXPECT_EQ(start, usage.size()) << "ends in a line end";
}

// True when text names word as a word of its own: "--folder" is not named by
// "--folder-from-desktop", nor "-h" by "--help".
bool namesWord(const std::string& text, const std::string& word) {
    // The characters that can continue a name. The cast is needed because isalnum() is undefined
    // for the negative values a plain char may hold.
    const auto part = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    };
    // A hit inside a longer word does not end the search. For "-h" in "--help, -h" the hit at 1
    // has a '-' before it and is passed over; the one at 8 has a space before it and the end of
    // the text after it, so it counts.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const bool before = at > 0 && part(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool after = end < text.size() && part(text[end]);
        if (!before && !after) return true;
    }
    return false;
}

// The manual page's sections by their .SH names, with roff's "\-" read as "-".
std::map<std::string, std::string> manualSections() {
    // A manual that cannot be opened gives no lines and an empty map, which the caller notices as
    // missing sections.
    std::ifstream in(std::string(VOXLINE_SOURCE_DIR) + "/../data/voxline.1");
    std::map<std::string, std::string> sections;
    std::string section;
    for (std::string line; std::getline(in, line);) {
        // Each turn shortens the line by one character, so the loop ends: "\-\-help" becomes
        // "-\-help" and then "--help". Without it the search for an option's plain spelling would
        // miss the escaped one.
        for (std::size_t at; (at = line.find("\\-")) != std::string::npos;)
            line.replace(at, 2, "-");
        // The key is the rest of the heading line as it stands, so quotes round a name would be
        // part of it. Lines before the first heading collect under the empty key.
        if (line.starts_with(".SH ")) {
            section = line.substr(4);
            continue;
        }
        sections[section] += line + "\n";
    }
    return sections;
}

// The variables the program reads: every name in quotes inside a getenv( ) of its sources.
std::set<std::string> variablesRead() {
    std::set<std::string> names;
    // Keeps only strings shaped like variable names, so that another literal inside the same
    // parentheses, such as a lower-case one, is not taken for a variable.
    const auto isName = [](const std::string& w) {
        return !w.empty() && std::isupper(static_cast<unsigned char>(w[0])) &&
               std::all_of(w.begin(), w.end(), [](char c) {
                   return std::isupper(static_cast<unsigned char>(c)) ||
                          std::isdigit(static_cast<unsigned char>(c)) || c == '_';
               });
    };
    for (const auto& f : fs::recursive_directory_iterator(VOXLINE_SOURCE_DIR)) {
        if (f.path().extension() != ".cpp" && f.path().extension() != ".hpp") continue;
        std::ifstream in(f.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t at = text.find("getenv("); at != std::string::npos;
             at = text.find("getenv(", at + 1)) {
            // This is a text search, not a parse: the call is cut at its first closing
            // parenthesis, so a name passed through a constant is not found, while a getenv( in a
            // comment is.
            const std::string call = text.substr(at, text.find(')', at) - at);
            // Quotes are taken in pairs. In getenv("HOME" the opening one is at 7 and the closing
            // one at 12, so the four characters from 8 are the name; the search then goes on
            // behind the closing quote.
            for (std::size_t q = call.find('"'); q != std::string::npos;) {
                const std::size_t close = call.find('"', q + 1);
                if (close == std::string::npos) break;
                if (const std::string w = call.substr(q + 1, close - q - 1); isName(w))
                    names.insert(w);
                q = call.find('"', close + 1);
            }
        }
    }
    return names;
}

// --help and the manual name every option the parser knows and every variable the program
// reads; the manual's synopsis shows every option.
TEST(CommandLine, TheHelpAndTheManualNameEveryOptionAndVariableTheProgramKnows) {
    const std::string usage = usageText();
    const std::size_t environment = usage.find("Environment:");
    // This must end the test, since substr() below would throw for a position of npos.
    ASSERT_NE(environment, std::string::npos);
    // Cutting before "Files," keeps an option mentioned only further down from counting as listed.
    const std::string usageOptions = usage.substr(0, usage.find("Files,"));
    const std::string usageVariables = usage.substr(environment);
    // Not const, because operator[] adds an empty text for a missing section; the check below then
    // reports it by name.
    std::map<std::string, std::string> manual = manualSections();
    for (const char* section : {"SYNOPSIS", "OPTIONS", "ENVIRONMENT"})
        ASSERT_FALSE(manual[section].empty()) << "the manual has no section " << section;

    const std::vector<std::string> options = commandLineOptions();
    // A floor on the count, here and for the variables below: with an empty list the loop would
    // check nothing and the test would pass.
    EXPECT_GE(options.size(), 8u);
    for (const std::string& o : options) {
        // "dir" serves as the value for an option that takes one, so "--folder" is not refused for
        // lacking it; for the others it is a plain word, which the parser lets pass.
        EXPECT_NE(parseCommandLine({o, "dir"}).action, Action::Refuse) << o;
        EXPECT_TRUE(namesWord(usageOptions, o)) << o << " is not in --help";
        EXPECT_TRUE(namesWord(manual["SYNOPSIS"], o)) << o << " is not in the synopsis";
        EXPECT_TRUE(namesWord(manual["OPTIONS"], o)) << o << " is not among the options";
    }

    const std::set<std::string> variables = variablesRead();
    EXPECT_GE(variables.size(), 12u) << "the sources were not read";
    for (const std::string& v : variables) {
        EXPECT_TRUE(namesWord(manual["ENVIRONMENT"], v)) << v << " is not in the manual";
        // A variable without the program's prefix has to be in the manual only, not in --help.
        if (v.starts_with("VOXLINE_")) {
            EXPECT_TRUE(namesWord(usageVariables, v)) << v << " is not in --help";
        }
    }
    // The front-ends VOXLINE_UI chooses among, as the README names them.
    const auto entryOf = [](const std::string& text, const std::string& name) {
        // An entry runs from its name to the next "VOXLINE_", so a word like "window" in another
        // variable's entry does not count. The manual is searched with ".B " in front, to find the
        // entry and not a mention in running text. A name not found gives an empty entry, which
        // fails the check.
        const std::size_t at = text.find(name);
        if (at == std::string::npos) return std::string();
        return text.substr(at, text.find("VOXLINE_", at + name.size()) - at);
    };
    for (const char* ui : {"terminal", "window", "console"}) {
        EXPECT_TRUE(namesWord(entryOf(usageVariables, "VOXLINE_UI"), ui)) << ui;
        EXPECT_TRUE(namesWord(entryOf(manual["ENVIRONMENT"], ".B VOXLINE_UI"), ui)) << ui;
    }
}

TEST(DataFolder, TheDesktopsFolderFollowsXdgDataHomeOrTheHomeFolder) {
    ScopedEnv home("HOME", "/home/someone");
    // Unset, empty and relative values lead to the same folder below HOME; only the absolute path
    // is taken, with "voxline" added to it.
    const std::pair<std::optional<std::string>, fs::path> cases[] = {
        {std::nullopt, "/home/someone/.local/share/voxline"},
        {"", "/home/someone/.local/share/voxline"},
        {"relative/data", "/home/someone/.local/share/voxline"},  // relative: to be ignored
        {"/data/own", "/data/own/voxline"},
    };
    for (const auto& [xdg, want] : cases) {
        ScopedEnv data("XDG_DATA_HOME", xdg);
        EXPECT_EQ(desktopDataFolder(), want) << xdg.value_or("(unset)");
    }
}

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. A path that cannot be read gives 0, which fails the comparison instead of throwing.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(DataFolder, TheDesktopsFolderIsMadeOnFirstUseForTheUserAlone) {
    TempDir dir;
    // Neither "new" nor "data" exists yet, so the program has to make the parents too; the mode of
    // "new" is checked below as well as that of the last folder.
    ScopedEnv data("XDG_DATA_HOME", (dir.path() / "new" / "data").string());
    CommandLine c;
    c.folder = FolderChoice::Desktop;
    DataFolder f = chooseDataFolder(c);
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(f.path, dir.path() / "new" / "data" / "voxline");
    EXPECT_TRUE(fs::is_directory(f.path));
    EXPECT_EQ(modeOf(f.path), 0700u);
    EXPECT_EQ(modeOf(dir.path() / "new"), 0700u);
    // The second start finds it, and leaves a folder the user opened up as it is.
    fs::permissions(f.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    f = chooseDataFolder(c);
    EXPECT_EQ(f.problem, "");
    // 0750 is what permissions() set above: all for the owner, read and enter for the group. A
    // start that set the mode again would turn it back into 0700.
    EXPECT_EQ(modeOf(f.path), 0750u);

    // A file where the folder should be is named, not used.
    testing::put(dir.path() / "file", "x");
    ScopedEnv onAFile("XDG_DATA_HOME", (dir.path() / "file").string());
    f = chooseDataFolder(c);
    EXPECT_NE(f.problem.find((dir.path() / "file").string()), std::string::npos) << f.problem;
}

TEST(DataFolder, AFolderGivenMustExistAndIsNeverMade) {
    TempDir dir;
    testing::put(dir.path() / "file", "x");
    const std::pair<fs::path, std::string> cases[] = {
        {dir.path(), ""},
        {dir.path() / "missing", "no such folder"},
        {dir.path() / "file", "not a folder"},
    };
    for (const auto& [path, problem] : cases) {
        CommandLine c;
        c.folder = FolderChoice::Given;
        c.folderPath = path.string();
        const DataFolder f = chooseDataFolder(c);
        // The path is handed back even when there is a problem, so only an empty problem tells
        // that the folder can be used.
        EXPECT_EQ(f.path, path);
        if (problem.empty()) {
            EXPECT_EQ(f.problem, "");
        } else {
            EXPECT_NE(f.problem.find(problem), std::string::npos) << f.problem;
        }
    }
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    // A command line left at its defaults means the current folder, and it is given as "." rather
    // than as a full path.
    EXPECT_EQ(chooseDataFolder(CommandLine{}).path, ".");
}

}  // namespace
}  // namespace voxline
