// The real program on a pseudo-terminal: it must hand the terminal back however it is stopped,
// and follow the terminal's size.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {
namespace {

class TerminalProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("voxline-term-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    PtyOptions demo(TerminalKind kind) const {
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = {"/S"};
        o.workDir = dir_;
        o.terminal = kind;
        return o;
    }

    std::filesystem::path dir_;
};

// The modes a new pseudo-terminal starts in, which the program must leave behind.
termios freshTermios() {
    int master = -1, slave = -1;
    termios t{};
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
        ::tcgetattr(slave, &t);
        ::close(master);
        ::close(slave);
    }
    return t;
}

void expectHandedBack(PtyProcess& p) {
    const VtScreen& vt = p.screen();
    EXPECT_TRUE(vt.errors().empty()) << vt.errors().front();
    EXPECT_FALSE(vt.alternateScreen());
    EXPECT_TRUE(vt.kittyFlags().empty());
    EXPECT_TRUE(vt.cursorVisible());
    termios now{};
    ASSERT_EQ(::tcgetattr(p.masterFd(), &now), 0);
    const termios fresh = freshTermios();
    EXPECT_EQ(now.c_lflag, fresh.c_lflag);
    EXPECT_EQ(now.c_iflag, fresh.c_iflag);
    EXPECT_EQ(now.c_oflag, fresh.c_oflag);
    EXPECT_EQ(now.c_cflag, fresh.c_cflag);
    EXPECT_EQ(::cfgetospeed(&now), ::cfgetospeed(&fresh));
    for (int i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], fresh.c_cc[i]) << "c_cc[" << i << "]";
}

// Every way out hands the terminal back: the modes of the pseudo-terminal as they were before
// the start, the kitty flags popped, the main screen and the cursor back.
TEST_F(TerminalProgram, EveryWayOutHandsTheTerminalBack) {
    struct WayOut {
        const char* name;
        bool demo;         // "/S": the talk screen; else a first run stops at the port question
        const char* keys;  // typed once the screen is up; "" for none
        int signal;        // sent once the screen is up; 0 for none
        bool byCrash;      // the program dies of the signal, after handing the terminal back
    };
    const WayOut ways[] = {
        {"F10", true, "<f10>", 0, false},
        {"X at the port question", false, "X", 0, false},
        {"SIGTERM", true, "", SIGTERM, false},
        {"SIGHUP", true, "", SIGHUP, false},
        {"SIGINT", true, "", SIGINT, false},
        {"SIGQUIT", true, "", SIGQUIT, false},
        {"a crash (SIGSEGV)", true, "", SIGSEGV, true},
    };
    for (TerminalKind kind : {TerminalKind::Kitty, TerminalKind::Legacy}) {
        for (const WayOut& w : ways) {
            SCOPED_TRACE(std::string(kind == TerminalKind::Kitty ? "kitty, " : "legacy, ") +
                         w.name);
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            PtyOptions o = demo(kind);
            if (w.demo) {
                writeStandardFiles(dir_);
            } else {
                o.args.clear();
            }
            PtyProcess p(o);
            // Past the banner, or past the notice of the settings file created.
            ASSERT_TRUE(p.waitForText(w.demo ? "VOXLINE" : "not found", 10000))
                << p.screen().dump();
            EXPECT_EQ(p.screen().kittyFlags().size(), kind == TerminalKind::Kitty ? 1u : 0u);
            p.type("x");
            ASSERT_TRUE(p.waitForText(w.demo ? "Instant Talk Keys" : "Com port", 10000))
                << p.screen().dump();
            if (*w.keys) p.type(w.keys);
            if (w.signal) p.signal(w.signal);
            const auto status = p.waitExit(10000);
            ASSERT_TRUE(status.has_value()) << "still running";
            if (w.byCrash) {
                EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == w.signal);
            } else {
                EXPECT_TRUE(WIFEXITED(*status));
            }
            expectHandedBack(p);
        }
    }
}

TEST_F(TerminalProgram, FollowsTheTerminalSize) {
    PtyProcess p(demo(TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("VOXLINE", 10000)) << p.screen().dump();
    p.resize(24, 79);
    EXPECT_TRUE(p.waitForText("79 x 24.", 10000)) << p.screen().dump();
    p.resize(31, 100);
    EXPECT_TRUE(p.waitForText("VOXLINE", 10000)) << p.screen().dump();
    EXPECT_TRUE(p.screen().errors().empty());
    // The screen sits in the middle; the border is painted around it.
    bool centred = false;
    for (int row = 1; row <= 25; ++row)
        centred = centred || p.screen().screenRowText(row).find("VOXLINE") != std::string::npos;
    EXPECT_TRUE(centred) << p.screen().dump();
    EXPECT_EQ(p.screen().cell(1, 1).bg, p.screen().cell(31, 100).bg);
    EXPECT_NE(p.screen().cell(1, 1).bg, -1) << "the border is painted, not left to the terminal";
}

// A terminal that cannot place the cursor gets a plain message and no escape sequence, when
// there is no desktop to open a window on.
TEST_F(TerminalProgram, ADumbTerminalGetsAMessageAndNoEscapeSequences) {
    PtyOptions o = demo(TerminalKind::Dumb);
    o.env = {{"TERM", "dumb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"VOXLINE_UI", ""}};
    PtyProcess p(o);
    const auto status = p.waitExit(10000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(p.output().find("TERM=dumb"), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find('\x1b'), std::string::npos) << "escape sequences: " << p.output();
}

}  // namespace
}  // namespace voxline::testing
