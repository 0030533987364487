// SPDX-License-Identifier: GPL-3.0-or-later
// Which front-end the real program takes: the terminal when it reports every key, its own
// window where a display is available, the terminal with its notice where none is, and the
// user's choice in VOXLINE_UI over all of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/headless.hpp"
#include "support/pty_process.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;
using testing::TerminalKind;
using testing::Xvfb;

constexpr int waitMs = 20000;  // generous: only a failing test waits this long
constexpr const char* notice = "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty";

PtyOptions demo(const TempDir& dir, TerminalKind kind,
                std::vector<std::pair<std::string, std::string>> env) {
    testing::writeStandardFiles(dir.path());
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = {"/S"};
    o.workDir = dir.path();
    o.terminal = kind;
    o.env = std::move(env);
    return o;
}

bool windowShown(const Xvfb& x) {
    const auto id =
        testing::runOnDisplay(x, "timeout 20 xdotool search --sync --name '^VOXLINE$' | head -n 1");
    return id && !id->empty();
}

bool endsWell(PtyProcess& p, int sig) {
    p.signal(sig);
    const auto status = p.waitExit(waitMs);
    const bool well = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    if (!well) {
        p.readFor(200);
        ADD_FAILURE() << "ended " << (status ? *status : -1) << " with\n" << p.screen().dump();
    }
    return well;
}

// Past the banner to the talk screen, then a stop request: the files are saved.
bool savedAfter(PtyProcess& p, const TempDir& dir, int sig) {
    p.type("x");
    if (!p.waitForText("Instant Talk Keys", waitMs)) return false;
    std::filesystem::remove(dir.path() / "Word.dic");
    return endsWell(p, sig) && std::filesystem::exists(dir.path() / "Word.dic");
}

TEST(FrontEndChoice, ATerminalWithoutTheKeysOnADesktopHandsOverToAWindow) {
    Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    TempDir dir;
    PtyProcess p(demo(dir, TerminalKind::Legacy,
                      {{"DISPLAY", x.display()}, {"ASAN_OPTIONS", testing::windowAsanOptions()}}));
    ASSERT_TRUE(windowShown(x));
    // The end of the run is the mark: once the program has ended, everything it ever wrote to
    // the terminal has been read.
    EXPECT_TRUE(endsWell(p, SIGTERM));
    EXPECT_FALSE(p.screen().alternateScreen()) << "the terminal is handed back";
    const std::string left = p.screen().dump();
    EXPECT_EQ(left.find("DEMONSTRATION"), std::string::npos) << left;
    for (const char* noise : {"SDL", "X11", "rror", "Xlib", "DISPLAY", "annot", "ALSA", "MESA"})
        EXPECT_EQ(p.output().find(noise), std::string::npos)
            << "a library's words on the terminal: " << noise << " in\n"
            << left;
}

TEST(FrontEndChoice, ATerminalWithEveryKeyStaysTheFrontEndOnADesktop) {
    Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    for (const auto& [kind, env] :
         std::vector<std::pair<TerminalKind, std::vector<std::pair<std::string, std::string>>>>{
             {TerminalKind::Kitty,
              {{"DISPLAY", x.display()}, {"ASAN_OPTIONS", testing::windowAsanOptions()}}},
             {TerminalKind::Legacy,
              {{"DISPLAY", x.display()},
               {"VOXLINE_UI", "terminal"},
               {"ASAN_OPTIONS", testing::windowAsanOptions()}}},
         }) {
        TempDir dir;
        PtyProcess p(demo(dir, kind, env));
        EXPECT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
        EXPECT_FALSE(testing::runOnDisplay(x, "xdotool search --name '^VOXLINE$'")) << "no window";
        EXPECT_TRUE(savedAfter(p, dir, SIGTERM));
    }
}

TEST(FrontEndChoice, ADisplayThatCannotBeOpenedLeavesTheTerminalWithItsNotice) {
    TempDir dir;
    // No X server listens there; the library's complaints must not reach the screen.
    PtyProcess p(demo(dir, TerminalKind::Legacy,
                      {{"DISPLAY", ":7391"}, {"ASAN_OPTIONS", testing::windowAsanOptions()}}));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    const std::string banner = p.screen().dump();
    for (const char* noise : {"SDL", "X11", "rror", "Xlib", "DISPLAY", "annot"})
        EXPECT_EQ(banner.find(noise), std::string::npos) << noise << " in\n" << banner;
    p.type("x");
    ASSERT_TRUE(p.waitForText(notice, waitMs)) << p.screen().dump();
    std::filesystem::remove(dir.path() / "Word.dic");
    EXPECT_TRUE(endsWell(p, SIGTERM)) << "the terminal still answers the stop signals";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Word.dic"));
}

TEST(FrontEndChoice, AWindowAskedForWithoutADisplayIsRefusedClearly) {
    TempDir dir;
    PtyProcess p(demo(dir, TerminalKind::Legacy,
                      {{"VOXLINE_UI", "window"}, {"ASAN_OPTIONS", testing::windowAsanOptions()}}));
    const auto status = p.waitExit(waitMs);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    p.readFor(100);
    EXPECT_NE(p.screen().dump().find("VOXLINE could not run: no display for a window"),
              std::string::npos)
        << p.screen().dump();
}

// The terminal it was started in keeps one line of the run, on one row of its 80 columns:
// that the program runs in its own window, and how to run it in the terminal instead.
TEST(FrontEndChoice, TheStartingTerminalSaysInOneLineThatTheProgramRunsInItsOwnWindow) {
    Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    TempDir dir;
    PtyProcess p(demo(dir, TerminalKind::Legacy,
                      {{"DISPLAY", x.display()}, {"ASAN_OPTIONS", testing::windowAsanOptions()}}));
    // Read as it comes, so that the start-up question is answered at once, as a terminal does.
    ASSERT_TRUE(p.waitForText("own window", waitMs)) << p.screen().dump();
    ASSERT_TRUE(windowShown(x));
    // The end of the run is the mark: everything it wrote to the terminal has been read.
    EXPECT_TRUE(endsWell(p, SIGTERM));
    std::vector<std::string> rows;
    for (int r = 1; r <= p.screen().rows(); ++r) {
        std::string row = p.screen().rowText(r);
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 1u) << p.screen().dump();
    EXPECT_NE(rows[0].find("own window"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("VOXLINE_UI=terminal"), std::string::npos) << rows[0];
}

// VOXLINE_FONT naming a FIFO: the font is refused without waiting for a writer, the window
// opens in the system's console font, and a stop request is answered.
TEST(FrontEndChoice, AFontNamedThatIsAFifoHoldsNothingUp) {
    Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    TempDir dir;
    const std::string fifo = (dir.path() / "font.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    PtyProcess p(demo(dir, TerminalKind::Legacy,
                      {{"DISPLAY", x.display()},
                       {"VOXLINE_FONT", fifo},
                       {"ASAN_OPTIONS", testing::windowAsanOptions()}}));
    ASSERT_TRUE(windowShown(x));
    EXPECT_TRUE(endsWell(p, SIGTERM));
}

// Empty folders over the console fonts' folders, as on a machine without console-data; for a
// shell in a private mount namespace.
constexpr const char* hideConsoleFonts =
    "for d in /usr/share/consolefonts /usr/share/kbd/consolefonts; do"
    " if [ -d \"$d\" ]; then mount -t tmpfs tmpfs \"$d\" || exit 99; fi; done; ";

// unshare's arguments that run the shell command then there, with $0 the program.
std::vector<std::string> withoutConsoleFonts(const std::string& then) {
    std::vector<std::string> args = {"--mount", "--propagation", "private", "sh", "-c"};
    args.push_back(hideConsoleFonts + then);
    args.push_back(VOXLINE_BINARY);
    return args;
}

bool consoleFontsCanBeHidden() {
    std::string command = "unshare";
    for (const std::string& a : withoutConsoleFonts("exit 0")) command += " '" + a + "'";
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// Without the window's font the terminal says why and names the package that has it: as the
// reason it runs in the terminal, or as the reason it cannot run when the window was asked for.
TEST(FrontEndChoice, WithoutTheWindowsFontTheTerminalSaysWhyNamingConsoleData) {
    Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    if (!consoleFontsCanBeHidden()) GTEST_SKIP() << "this machine allows no mount namespace";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        bool runs;  // in the terminal, with the notice; else it ends with the message
    } cases[] = {
        {"a desktop", {}, true},
        {"VOXLINE_FONT naming a missing file", {{"VOXLINE_FONT", "/nonexistent/vga.psf"}}, true},
        {"the window asked for", {{"VOXLINE_UI", "window"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto env = c.env;
        env.emplace_back("DISPLAY", x.display());
        env.emplace_back("ASAN_OPTIONS", testing::windowAsanOptions());
        PtyOptions o = demo(dir, TerminalKind::Legacy, env);
        o.program = "/usr/bin/unshare";
        o.args = withoutConsoleFonts("exec \"$0\" /S");
        PtyProcess p(o);
        if (c.runs) {
            ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
            p.type("x");
            EXPECT_TRUE(p.waitForText("console-data", waitMs)) << p.screen().dump();
            EXPECT_TRUE(p.waitForText("No window", waitMs)) << p.screen().dump();
            EXPECT_FALSE(testing::runOnDisplay(x, "xdotool search --name '^VOXLINE$'"));
            EXPECT_TRUE(endsWell(p, SIGTERM));
        } else {
            const auto status = p.waitExit(waitMs);
            ASSERT_TRUE(status);
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
            EXPECT_NE(p.screen().dump().find("console-data"), std::string::npos)
                << p.screen().dump();
        }
    }
}

}  // namespace
}  // namespace voxline
