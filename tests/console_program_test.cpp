// SPDX-License-Identifier: GPL-3.0-or-later
// The real program on a real Linux virtual console: key codes injected where the keyboard
// driver's bytes arrive in medium-raw mode, the screen read back from the console's memory, and
// the keyboard mode checked while it runs and after every way out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/required.hpp"
#include "support/test_files.hpp"
#include "support/virtual_console.hpp"

namespace voxline::testing {
namespace {

// Key codes of <linux/input-event-codes.h>, and the keyboard modes of <linux/kd.h>.
constexpr int keyEsc = 1, keyA = 30, keyB = 48, keyH = 35, keyI = 23, keyO = 24, keyK = 37,
              keyT = 20, keyX = 45, keyRightShift = 54, keyLeftAlt = 56, keyCapsLock = 58,
              keyF10 = 68, keySpace = 57;
constexpr int mediumRaw = 2;

class ConsoleProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        vt_ = VirtualConsole::acquire(why);
        if (!vt_) {
            // A machine with virtual consoles must lend one to CI.
            if (inCi() && std::filesystem::exists("/dev/tty0"))
                GTEST_FAIL() << why << " (CI runs on a machine with virtual consoles)";
            GTEST_SKIP() << why;
        }
        before_ = vt_->keyboardMode();
        ASSERT_TRUE(before_.has_value());
        termiosBefore_ = vt_->termiosModes();
        ASSERT_TRUE(termiosBefore_.has_value());
        writeStandardFiles(dir_.path());
    }

    // Starts "voxline /S" on the console and waits for the talk screen; with jobControl, as a
    // job-control shell starts a job.
    void start(bool jobControl = false) {
        program_ = std::make_unique<ConsoleProgram>(
            *vt_, std::vector<std::string>{"/S"}, dir_.path(),
            std::vector<std::pair<std::string, std::string>>{{"HOME", dir_.path().string()}},
            jobControl);
        ASSERT_TRUE(vt_->waitText("VOXLINE", 10000)) << vt_->screen().dump();
        for (int presses = 0; presses < 10; ++presses) {
            if (vt_->waitText("Instant Talk Keys", 300)) break;
            vt_->inject(keyTap(keyEsc));
        }
        ASSERT_TRUE(vt_->waitText("Instant Talk Keys", 5000)) << vt_->screen().dump();
        EXPECT_EQ(vt_->keyboardMode(), mediumRaw);
    }

    // Row 1 of the program's screen shows text, wherever the console puts the 80x25 screen.
    bool talkRowShows(std::string_view text) {
        return vt_->waitScreen(
            [&](const ConsoleScreen& s) {
                const int top = (s.rows - 25) / 2 + 1, left = (s.columns - 80) / 2;
                return s.rows >= 25 && s.rowText(top).substr(left).rfind(text, 0) == 0;
            },
            5000);
    }

    // The program ended, its parent too, and the console is back in its own keyboard mode.
    void expectGivenBack(std::optional<pid_t> child) {
        ASSERT_TRUE(program_->waitExit(15000)) << "the supervising parent still runs";
        if (child) {
            EXPECT_TRUE(processGone(*child, 15000)) << "the program still runs";
        }
        EXPECT_EQ(vt_->keyboardMode(), before_);
        EXPECT_EQ(vt_->termiosModes(), termiosBefore_);
    }

    std::unique_ptr<VirtualConsole> vt_;
    std::optional<int> before_;
    std::optional<std::pair<unsigned, unsigned>> termiosBefore_;
    TempDir dir_;
    std::unique_ptr<ConsoleProgram> program_;
};

TEST_F(ConsoleProgramTest, EveryKeyPressedAloneWorksAndAHeldKeyCountsOnce) {
    start();
    // The one-shot Shift (the right one for the left hand), then the program's Caps Lock on
    // and off. Each step waits for the screen, as a typist's pace would: a trap switches
    // itself off until the talk loop's next pass.
    vt_->inject(keyTap(keyH) + keyTap(keyRightShift) + keyTap(keyI) + keyTap(keySpace));
    EXPECT_TRUE(talkRowShows("HI ")) << vt_->screen().dump();
    vt_->inject(keyTap(keyCapsLock) + keyTap(keyO) + keyTap(keyK));
    EXPECT_TRUE(talkRowShows("HI OK")) << vt_->screen().dump();
    vt_->inject(keyTap(keyCapsLock) + keyTap(keyX) + keyTap(keySpace));
    EXPECT_TRUE(talkRowShows("HI OKx ")) << vt_->screen().dump();
    // A held key: its press, five auto-repeats, one release; Typomatic is off. B marks the end.
    std::string held = keyDown(keyA);
    for (int i = 0; i < 5; ++i) held += keyDown(keyA);
    vt_->inject(held + keyUp(keyA) + keyTap(keyB) + keyTap(keySpace));
    EXPECT_TRUE(talkRowShows("HI OKx ab ")) << vt_->screen().dump();
    EXPECT_EQ(vt_->keyboardMode(), mediumRaw);

    // Alt alone after a letter opens the macro menu for it.
    vt_->inject(keyTap(keyT) + keyTap(keyLeftAlt));
    EXPECT_TRUE(vt_->waitText("Enter Macro = t", 5000)) << vt_->screen().dump();
    // Back to the talk screen, where F10 saves and ends.
    vt_->inject(keyTap(keyEsc));
    ASSERT_TRUE(vt_->waitText("Instant Talk Keys", 5000)) << vt_->screen().dump();
    vt_->inject(keyTap(keyF10));
    ASSERT_TRUE(program_->waitExit(15000)) << vt_->screen().dump();
    const auto child = program_->programPid(0);
    expectGivenBack(child);
    const auto status = program_->waitExit(0);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // The screen is left clean: the cursor shown where the clean screen begins.
    EXPECT_FALSE(vt_->screen().contains("Instant Talk Keys"));
}

// A stop (SIGTSTP, as a job-control shell sends for Ctrl+Z) gives the console its own keyboard
// mode and terminal settings for as long as the program is stopped; SIGCONT takes the keyboard
// again, and the program goes on where it was.
TEST_F(ConsoleProgramTest, AStopGivesTheKeyboardBackUntilTheProgramContinues) {
    start(/*jobControl=*/true);
    const std::optional<pid_t> supervisor = program_->programPid(5000);
    ASSERT_TRUE(supervisor) << "no supervising parent under the shell's part";
    const std::optional<pid_t> child = childOf(*supervisor, 5000);
    ASSERT_TRUE(child) << "no program under the supervising parent";
    vt_->inject(keyTap(keyH) + keyTap(keyI) + keyTap(keySpace));
    ASSERT_TRUE(talkRowShows("Hi ")) << vt_->screen().dump();
    ASSERT_EQ(::kill(*child, SIGTSTP), 0);
    ASSERT_TRUE(processStopped(*child, 5000)) << "the program was not stopped";
    EXPECT_EQ(vt_->keyboardMode(), before_) << "the keyboard is not the console's while stopped";
    EXPECT_EQ(vt_->termiosModes(), termiosBefore_);
    ASSERT_EQ(::kill(*child, SIGCONT), 0);
    for (int i = 0; i < 250 && vt_->keyboardMode() != mediumRaw; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(vt_->keyboardMode(), mediumRaw);
    vt_->inject(keyTap(keyO) + keyTap(keyK));
    EXPECT_TRUE(talkRowShows("Hi ok")) << vt_->screen().dump();
    vt_->inject(keyTap(keyF10));
    expectGivenBack(child);
}

TEST_F(ConsoleProgramTest, EveryWayOutGivesTheKeyboardBack) {
    struct WayOut {
        const char* name;
        bool toProgram;  // the signal goes to the program, else to its supervising parent
        int signal;      // 0: F10
        bool stopped;    // the program is stopped (SIGSTOP) first, the keyboard left raw
        // What the supervising parent reports for the program, as a shell reports a child:
        // 0 for an orderly end, 128 and the signal's number for one killed by a signal. Nothing
        // where the parent itself is signalled.
        std::optional<int> exitStatus;
    };
    const WayOut ways[] = {
        {"F10", true, 0, false, 0},
        {"SIGTERM to the program", true, SIGTERM, false, 0},
        {"SIGTERM to the parent", false, SIGTERM, false, std::nullopt},
        {"SIGKILL to the program", true, SIGKILL, false, 128 + 9},
        {"SIGKILL to the parent", false, SIGKILL, false, std::nullopt},
        {"a crash of the program (SIGSEGV)", true, SIGSEGV, false, 128 + 11},
        {"SIGKILL to the parent of a stopped program", false, SIGKILL, true, std::nullopt},
        {"SIGTERM to the parent of a stopped program", false, SIGTERM, true, std::nullopt},
    };
    for (const WayOut& w : ways) {
        SCOPED_TRACE(w.name);
        start();
        const std::optional<pid_t> child = program_->programPid(5000);
        ASSERT_TRUE(child) << "no program under the supervising parent";
        if (w.stopped) {
            ::kill(*child, SIGSTOP);
            ASSERT_TRUE(processStopped(*child, 5000)) << "the program did not stop";
            EXPECT_EQ(vt_->keyboardMode(), mediumRaw);
        }
        if (w.signal == 0) {
            vt_->inject(keyTap(keyF10));
        } else {
            ::kill(w.toProgram ? *child : program_->pid(), w.signal);
        }
        expectGivenBack(child);
        if (w.exitStatus) {
            const auto status = program_->waitExit(0);
            ASSERT_TRUE(status);
            EXPECT_TRUE(WIFEXITED(*status)) << "the parent was killed";
            EXPECT_EQ(WEXITSTATUS(*status), *w.exitStatus);
        }
        program_.reset();
    }
}

}  // namespace
}  // namespace voxline::testing
