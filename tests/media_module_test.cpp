// The real program and its media module: which libraries a run maps, as /proc/<pid>/maps shows
// them, and a module that cannot be loaded.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/media/media_table.hpp"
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
        o.env = {{"VOXLINE_COM1", c.serial ? com1.devicePath() : ""},
                 {"SDL_AUDIODRIVER", "dummy"}};
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        p.type("q");
        ASSERT_TRUE(p.waitForText("Q", waitMs)) << p.screen().dump();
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

// A copy of the program whose module is missing or damaged: the voice is a port that cannot
// be heard, with the loader's reason; the program still runs and ends as usual.
TEST(MediaModule, AModuleThatCannotBeLoadedIsTheVoiceFailingWithTheReason) {
    // The real module of this build, beside the program the suite runs.
    const std::filesystem::path buildFolder = std::filesystem::path(VOXLINE_BINARY).parent_path();
    const std::string real = testing::bytesOf(buildFolder / "voxline-media.so");
    // The same module with another build's stamp of the same length: its table has the size of
    // this build's, and only the stamp tells them apart.
    std::string foreign = real;
    const std::string stamp = std::string(media::mediaBuild) + '\0';
    const std::size_t at = foreign.find(stamp);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(foreign.find(stamp, at + 1), std::string::npos);
    foreign[at + stamp.size() - 2] ^= 1;
    struct Case {
        const char* name;
        std::string module;       // empty: no module beside the program
        bool moduleOnSearchPath;  // the real module in a folder of LD_LIBRARY_PATH
        const char* reason;       // the loader's words
    };
    const Case cases[] = {
        {"missing", "", false, "cannot open shared object file"},
        {"damaged", "this is no shared object, only some text long enough for a header", false,
         "invalid ELF header"},
        {"of another build", foreign, false, "it belongs to another build"},
        {"only on the library search path", "", true, "cannot open shared object file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, programDir, searched;
        writeFiles(dir.path(), "1");
        const std::filesystem::path program = programDir.path() / "voxline";
        std::filesystem::copy_file(VOXLINE_BINARY, program);
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        if (!c.module.empty()) testing::put(programDir.path() / "voxline-media.so", c.module);
        if (c.moduleOnSearchPath) testing::put(searched.path() / "voxline-media.so", real);
        PtyOptions o;
        o.program = program.string();
        o.workDir = dir.path();
        o.terminal = TerminalKind::Kitty;
        o.env = {{"VOXLINE_COM1", ""}, {"SDL_AUDIODRIVER", "dummy"}};
        if (c.moduleOnSearchPath) o.env.push_back({"LD_LIBRARY_PATH", searched.path().string()});
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("wrong com port set - press <ENTER> to revise", waitMs))
            << p.screen().dump();
        EXPECT_TRUE(p.waitForText("no sound device: cannot load voxline-media.so: ", waitMs))
            << p.screen().dump();
        EXPECT_TRUE(p.waitForText(c.reason, waitMs)) << p.screen().dump();
        // A module of another build is opened to read its stamp; none other is.
        if (c.module != foreign) {
            EXPECT_FALSE(maps(mapsOf(p), "libSDL2"));
        }
        p.type("<enter>");
        ASSERT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
        p.type("<esc>");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        p.type("<f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    }
}

}  // namespace
}  // namespace voxline
