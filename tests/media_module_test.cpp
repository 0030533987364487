// SPDX-License-Identifier: GPL-3.0-or-later
// The real program and its media module: which libraries a run maps, as /proc/<pid>/maps shows
// them, and a module that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_pair.hpp"
#include "support/pty_process.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"
#include "support/window_process.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;
using testing::TerminalKind;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long

// The settings file with the feedback "1" Silent or "2" Beep (a click for every key).
void writeFiles(const std::filesystem::path& dir, const std::string& feedback) {
    testing::put(dir / "Voxline.cfg",
                 testing::crlfLines({"9", feedback, "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
}

std::string mapsOf(const PtyProcess& p) {
    return testing::bytesOf("/proc/" + std::to_string(p.pid()) + "/maps");
}

bool maps(const std::string& m, const std::string& library) {
    return m.find(library) != std::string::npos;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// At the talk screen, after a typed letter is shown: the module, and the libraries only it
// brings, are mapped exactly where the run uses them.
TEST(MediaModule, IsMappedOnlyWhereTheRunUsesIt) {
    VOXLINE_REQUIRE(testing::PtyPair::socatAvailable(), "socat is not installed");
    struct Case {
        const char* name;
        bool serial;           // COM1 is a serial synthesizer on a pty pair, else the voice
        const char* feedback;  // "1" Silent, "2" a click with every key
        bool loaded;
    };
    const Case cases[] = {
        {"serial synthesizer, silent keys", true, "1", false},
        {"serial synthesizer, key clicks: the sound device", true, "2", true},
        {"built-in voice", false, "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PtyPair com1;
        TempDir dir;
        writeFiles(dir.path(), c.feedback);
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.workDir = dir.path();
        o.terminal = TerminalKind::Kitty;
        o.env = {{"VOXLINE_COM1", c.serial ? com1.devicePath() : ""}, {"SDL_AUDIODRIVER", "dummy"}};
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        p.type("q");
        ASSERT_TRUE(p.waitForText("Q", waitMs)) << p.screen().dump();
        // The sound device for the clicks is set up in the background, while the screen comes:
        // the module and its libraries are waited for until all are in.
        const auto allIn = [&] {
            const std::string m = mapsOf(p);
            return maps(m, "voxline-media.so") && maps(m, "libSDL2") && maps(m, "libespeak-ng") &&
                   maps(m, "libpresage");
        };
        for (int i = 0; c.loaded && i < waitMs / 10 && !allIn(); ++i) p.readFor(10);
        const std::string m = mapsOf(p);
        EXPECT_EQ(maps(m, "voxline-media.so"), c.loaded) << m;
        EXPECT_EQ(maps(m, "libSDL2"), c.loaded) << m;
        EXPECT_EQ(maps(m, "libespeak-ng"), c.loaded) << m;
        EXPECT_EQ(maps(m, "libpresage"), c.loaded) << m;
        p.type("<f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    }
}

// The window front-end throws from inside the module when there is no display to open; the
// program catches it and runs in the terminal, saying why.
TEST(MediaModule, AnErrorThrownInTheModuleIsCaughtByTheProgram) {
    TempDir dir;
    writeFiles(dir.path(), "1");
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.terminal = TerminalKind::Legacy;  // not every key: a window is tried first
    o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()},
             {"DISPLAY", "unix:/nonexistent/display"},
             {"ASAN_OPTIONS", testing::windowAsanOptions()}};
    testing::put(dir.path() / "speech.txt", "");
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("No window of its own, so it runs here:", waitMs))
        << p.screen().dump();
    EXPECT_TRUE(maps(mapsOf(p), "voxline-media.so"));
    p.type("x");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// A copy of the program whose module is missing, damaged, cut short, of another build or a
// FIFO: the module is refused before it is mapped, so none of its code runs and nothing waits
// on it; the voice is a port that cannot be heard, with the reason, and the program still runs
// and ends as usual.
TEST(MediaModule, AModuleThatCannotBeLoadedIsTheVoiceFailingWithTheReason) {
    const std::filesystem::path realModule =
        std::filesystem::path(VOXLINE_BINARY).parent_path() / "voxline-media.so";
    const auto text = [](const std::filesystem::path& to) {
        testing::put(to, "this is no shared object, only some text long enough for a header");
    };
    // The first 4 KiB of the real module: its headers whole, its segments past the end.
    const auto cutShort = [&](const std::filesystem::path& to) {
        testing::put(to, testing::bytesOf(realModule).substr(0, 4096));
    };
    const auto foreign = [](const std::filesystem::path& to) {
        std::filesystem::copy_file(VOXLINE_FOREIGN_MEDIA, to);
    };
    const auto fifo = [](const std::filesystem::path& to) {
        ASSERT_EQ(::mkfifo(to.c_str(), 0600), 0);
    };
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;  // nullptr: no module
        const char* reason;
        bool realModuleOnSearchPath = false;  // in a folder of LD_LIBRARY_PATH
    };
    const Case cases[] = {
        {"missing", nullptr, "No such file or directory"},
        {"only on the library search path", nullptr, "No such file or directory", true},
        {"damaged", text, "it is no module for this machine"},
        {"cut short", cutShort, "it is cut short"},
        {"another build's", foreign, "it belongs to another build"},
        {"a FIFO", fifo, "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, programDir, searched;
        writeFiles(dir.path(), "1");
        const std::filesystem::path program = programDir.path() / "voxline";
        std::filesystem::copy_file(VOXLINE_BINARY, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        if (c.make) c.make(programDir.path() / "voxline-media.so");
        if (c.realModuleOnSearchPath)
            std::filesystem::copy_file(realModule, searched.path() / "voxline-media.so");
        const std::filesystem::path mark = dir.path() / "module code ran";
        PtyOptions o;
        o.program = program.string();
        o.workDir = dir.path();
        o.terminal = TerminalKind::Kitty;
        o.env = {{"VOXLINE_COM1", ""}, {"SDL_AUDIODRIVER", "dummy"}, {"VOXLINE_TEST_MARK", mark}};
        if (c.realModuleOnSearchPath)
            o.env.push_back({"LD_LIBRARY_PATH", searched.path().string()});
        PtyProcess p(o);
        // The talk screen comes first; the voice's failure follows on row 25, looked for after
        // each key, and the port dialog gives the reason whole on a row of its own.
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        bool told = false;
        for (int i = 0; i < 50 && !told; ++i) {
            told = p.readUntil(
                [&] {
                    return p.screen().screenRowText(25).rfind(
                               "No voice: no sound device: cannot load voxline-media.so: ", 0) == 0;
                },
                200);
            if (!told) p.type("x");
        }
        EXPECT_TRUE(told) << p.screen().dump();
        p.type("<f1><f2><f2>1<enter><enter><enter>");
        ASSERT_TRUE(p.waitForText("wrong com port set - press <ENTER> to revise", waitMs))
            << p.screen().dump();
        EXPECT_TRUE(p.waitForText("no sound device: cannot load voxline-media.so: ", waitMs))
            << p.screen().dump();
        EXPECT_TRUE(p.waitForText(c.reason, waitMs)) << p.screen().dump();
        EXPECT_FALSE(maps(mapsOf(p), "libSDL2"));
        EXPECT_FALSE(std::filesystem::exists(mark)) << "the module's start-up code ran";
        p.type("<enter>");
        ASSERT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
        p.type("<esc>");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        p.type("<f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    }
}

// The module cut short under a running program (a package upgrade that writes it in place):
// the next click runs its code on the sound's helper threads, which fault (SIGBUS). The main
// thread saves the files and hands the terminal back before the process dies of the fault.
TEST(MediaModule, AModuleCutShortUnderTheRunningProgramFaultsOnAHelperThreadAfterTheSave) {
    TempDir dir, programDir;
    writeFiles(dir.path(), "2");  // key clicks: the module is loaded at the first key
    const std::filesystem::path program = programDir.path() / "voxline";
    const std::filesystem::path module = programDir.path() / "voxline-media.so";
    std::filesystem::copy_file(VOXLINE_BINARY, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::copy_file(
        std::filesystem::path(VOXLINE_BINARY).parent_path() / "voxline-media.so", module);
    PtyOptions o;
    o.program = program.string();
    o.workDir = dir.path();
    o.terminal = TerminalKind::Kitty;
    o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()}, {"SDL_AUDIODRIVER", "dummy"}};
    testing::put(dir.path() / "speech.txt", "");
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("q");
    ASSERT_TRUE(p.waitForText("Q", waitMs)) << p.screen().dump();
    // The sound device for the clicks is set up in the background: the key may be on the
    // screen before that set-up has loaded the module.
    for (int i = 0; i < waitMs / 10 && !maps(mapsOf(p), "voxline-media.so"); ++i) p.readFor(10);
    ASSERT_TRUE(maps(mapsOf(p), "voxline-media.so"));
    // The click played and the program back in its wait for a key: no key follows, so the
    // module's code runs next on the sound's threads only (the device let go after 3 s of
    // silence); a key's click would run some of it on the main thread too.
    p.readFor(1000);
    std::filesystem::remove(dir.path() / "Word.dic");
    std::filesystem::resize_file(module, 4096);
    const auto status = p.waitExit(waitMs);
    ASSERT_TRUE(status) << "still running" << p.screen().dump();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGBUS) << *status;
    EXPECT_EQ(testing::bytesOf(dir.path() / "Word.dic"), testing::crlfLines({"WINE", "wyne"}));
    EXPECT_FALSE(p.screen().alternateScreen()) << "the terminal is not handed back";
    EXPECT_TRUE(p.screen().kittyFlags().empty());
    EXPECT_NE(p.output().find("VOXLINE ended after a crash of one of its parts (Bus error)"),
              std::string::npos)
        << p.output();
}

}  // namespace
}  // namespace voxline
