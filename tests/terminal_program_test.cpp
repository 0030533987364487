// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a pseudo-terminal: it must hand the terminal back however it is stopped,
// and follow the terminal's size.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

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
        {"SIGTRAP sent by kill", true, "", SIGTRAP, false},
        {"SIGSYS sent by kill", true, "", SIGSYS, false},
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
            // What a way out that saves writes again.
            if (w.demo && !w.byCrash) std::filesystem::remove(dir_ / "Word.dic");
            if (*w.keys) p.type(w.keys);
            if (w.signal) p.signal(w.signal);
            const auto status = p.waitExit(10000);
            ASSERT_TRUE(status.has_value()) << "still running";
            if (w.byCrash) {
                EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == w.signal);
            } else {
                EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
                if (w.demo) {
                    EXPECT_TRUE(std::filesystem::exists(dir_ / "Word.dic")) << "not saved";
                }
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

// A key held down while the terminal is busy and reads none of the program's output: until
// the program has set the terminal's modes back, or for a moment when it waits for the key
// to come up.
void holdWhileTheProgramLeaves(const PtyProcess& p) {
    termios t{};
    for (int i = 0; i < 40; ++i) {
        if (::tcgetattr(p.masterFd(), &t) == 0 && (t.c_lflag & ICANON)) return;
        ::usleep(5000);
    }
}

// A program that a shell of the test started, killed when the test is left, even half-way, so
// that it cannot write in the test's folder afterwards.
struct EndedAtLast {
    std::filesystem::path pidFile;
    ~EndedAtLast() {
        std::ifstream in(pidFile);
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0 || ::kill(pid, SIGKILL) != 0) return;
        // Gone, or a zombie, within a bounded wait.
        for (int i = 0; i < 500; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string self, name, state;
            if (!(stat >> self >> name >> state) || state == "Z") return;
            ::usleep(10000);
        }
    }
};

// The demonstration started as a job of an interactive dash (job control on) in dir, its id in
// voxline.pid, at the talk screen with "hi" typed. dash leaves the terminal's modes alone when
// a job stops, so what the shell gets is what the program left.
void startDemoUnderDash(const std::filesystem::path& dir, TerminalKind kind,
                        std::unique_ptr<PtyProcess>& shell) {
    PtyOptions o;
    o.program = "/bin/dash";
    o.args = {"-i"};
    o.workDir = dir;
    o.terminal = kind;
    o.env = {{"PS1", "shell> "}, {"ENV", ""}};
    shell = std::make_unique<PtyProcess>(o);
    PtyProcess& p = *shell;
    ASSERT_TRUE(p.waitForText("shell> ", 10000)) << p.screen().dump();
    p.write("sh -c 'echo $$ > voxline.pid; exec \"$0\" /S' " + std::string(VOXLINE_BINARY) + "\n");
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", 10000)) << p.screen().dump();
    p.type("x");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
    p.type("hi");
    ASSERT_TRUE(p.readUntil([&] { return p.screen().screenRowText(1).starts_with("Hi "); }, 10000))
        << p.screen().dump();
}

// Ctrl+Z from a job-control shell stops the program as it stops any terminal program: the shell
// gets the terminal back as it was, and `fg` gives the program its screen again with nothing
// typed into the talk line. Ctrl alone still shows the corrected-words list afterwards.
TEST_F(TerminalProgram, CtrlZSuspendsAndFgResumesFromAJobControlShell) {
    struct Case {
        TerminalKind kind;
        const char* down;  // Ctrl+Z as the terminal sends it, then the key held
        const char* up;    // sent when the key comes up
    };
    // kitty reports Z coming up while the program leaves; Ctrl is let go later, where kitty
    // reports it to no one.
    for (const Case& c : {Case{TerminalKind::Legacy, "<c-z>", ""},
                          Case{TerminalKind::Kitty, "<lctrl:down><c-z:down>", "<c-z:up>"}}) {
        const bool kitty = c.kind == TerminalKind::Kitty;
        SCOPED_TRACE(kitty ? "kitty" : "legacy");
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        writeStandardFiles(dir_);
        std::unique_ptr<PtyProcess> shell;
        const EndedAtLast program(dir_ / "voxline.pid");
        ASSERT_NO_FATAL_FAILURE(startDemoUnderDash(dir_, c.kind, shell));
        PtyProcess& p = *shell;

        p.type(c.down);
        holdWhileTheProgramLeaves(p);
        p.type(c.up);
        ASSERT_TRUE(p.readUntil(
            [&] {
                const std::string s = p.screen().dump();
                return !p.screen().alternateScreen() && s.find("Stopped") != std::string::npos &&
                       s.find("shell> ") != std::string::npos;
            },
            10000))
            << "Ctrl+Z did not stop the program:\n"
            << p.screen().dump();
        expectHandedBack(p);
        EXPECT_FALSE(p.screen().focusReports());

        p.write("fg\n");
        ASSERT_TRUE(p.readUntil(
            [&] {
                return p.screen().alternateScreen() &&
                       p.screen().screenRowText(16).find("Instant Talk Keys") !=
                           std::string::npos &&
                       p.screen().screenRowText(1).starts_with("Hi ");
            },
            10000))
            << "fg did not bring the screen back:\n"
            << p.screen().dump();
        EXPECT_EQ(p.screen().kittyFlags().size(), kitty ? 1u : 0u);
        // A mark after anything the resume could have typed: the line is still "Hi" and "!".
        p.type("!");
        ASSERT_TRUE(
            p.readUntil([&] { return p.screen().screenRowText(1).starts_with("Hi!"); }, 10000))
            << p.screen().dump();
        EXPECT_EQ(p.screen().screenRowText(1).find_last_not_of(' '), 2u)
            << p.screen().screenRowText(1);
        if (kitty) {
            p.type("<esc>w<lctrl>");
            EXPECT_TRUE(p.waitForText("wine            wyne", 10000)) << p.screen().dump();
            p.type("<lctrl>");
            ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
        }
        p.type("<f10>");
        ASSERT_TRUE(p.readUntil(
            [&] {
                return !p.screen().alternateScreen() &&
                       p.screen().dump().find("shell> ") != std::string::npos;
            },
            10000))
            << p.screen().dump();
        p.write("exit\n");
        const auto status = p.waitExit(10000);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
}

// kitty sends the release of the F10 that ended the program when the key comes up, even when
// the program has already decided to end: as long as kitty has not read the program's last
// bytes, the release is in the program's key protocol, and the shell after it must never read
// it. Here the terminal is busy and reads nothing while the key is held; the key comes up once
// the program has handed the terminal back, or after a moment when it has not.
TEST_F(TerminalProgram, TheReleaseOfTheF10ThatEndedTheProgramNeverReachesTheShell) {
    writeStandardFiles(dir_);
    PtyOptions o = demo(TerminalKind::Kitty);
    o.program = "/bin/sh";
    o.args = {"-c",
              "\"$0\" /S; echo $? > status; IFS= read -r line; printf %s \"$line\" > after.txt",
              VOXLINE_BINARY};
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", 10000)) << p.screen().dump();
    p.type("x");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
    std::filesystem::remove(dir_ / "Word.dic");
    p.type("<f10:down>");
    for (int i = 0; i < 2000 && !std::filesystem::exists(dir_ / "Word.dic"); ++i) ::usleep(5000);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "Word.dic")) << "F10 did not end the program";
    holdWhileTheProgramLeaves(p);
    p.type("<f10:up>");
    // The terminal reads again, and answers the program's last question.
    auto appears = [&](const char* name) {
        for (int i = 0; i < 500 && !std::filesystem::exists(dir_ / name); ++i) p.readFor(20);
        return std::filesystem::exists(dir_ / name);
    };
    ASSERT_TRUE(appears("status")) << p.screen().dump();
    EXPECT_EQ(bytesOf(dir_ / "status"), "0\n");
    p.write("ok\r");
    ASSERT_TRUE(appears("after.txt"));
    EXPECT_EQ(bytesOf(dir_ / "after.txt"), "ok") << "the shell got more than the line typed";
    EXPECT_TRUE(p.screen().kittyFlags().empty());
    EXPECT_TRUE(p.screen().errors().empty()) << p.screen().errors().front();
}

// A SIGCONT that comes while the program is still handing the terminal back for a SIGTSTP (the
// kitty terminal here answers the last question of the hand-back only when it is read again)
// has ended the stop before it began: the program must not stop itself afterwards, with
// nothing left to wake it. Under a job-control shell, so that a stop really stops.
TEST_F(TerminalProgram, AContinueDuringTheHandBackForAStopLeavesTheProgramRunning) {
    writeStandardFiles(dir_);
    std::unique_ptr<PtyProcess> shell;
    const EndedAtLast program(dir_ / "voxline.pid");
    ASSERT_NO_FATAL_FAILURE(startDemoUnderDash(dir_, TerminalKind::Kitty, shell));
    PtyProcess& p = *shell;
    pid_t pid = 0;
    {
        std::ifstream in(dir_ / "voxline.pid");
        ASSERT_TRUE(in >> pid) << "no pid file";
    }
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ::usleep(150 * 1000);  // the program waits for the terminal's answer meanwhile
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // A mark typed once the program has taken its screen again (the alternate screen entered
    // a second time, after the hand-back left it): it must reach the talk line.
    const auto reentered = [&] {
        const std::string& out = p.output();
        const std::size_t first = out.find("\x1b[?1049l");
        return first != std::string::npos && out.find("\x1b[?1049h", first) != std::string::npos;
    };
    ASSERT_TRUE(p.readUntil(reentered, 10000)) << "the screen was never taken again:\n"
                                               << p.screen().dump();
    p.type("!");
    ASSERT_TRUE(p.readUntil([&] { return p.screen().screenRowText(1).starts_with("Hi!"); }, 10000))
        << "the program stayed stopped:\n"
        << p.screen().dump();
    p.type("<f10>");
    ASSERT_TRUE(p.readUntil(
        [&] {
            return !p.screen().alternateScreen() &&
                   p.screen().dump().find("shell> ") != std::string::npos;
        },
        10000))
        << p.screen().dump();
    p.write("exit\n");
    const auto status = p.waitExit(10000);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
}  // namespace voxline::testing
