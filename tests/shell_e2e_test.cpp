// SPDX-License-Identifier: GPL-3.0-or-later
// F3 on the configuration screen of the real program: the user's shell on the terminal, and
// the way back to a whole screen, also when the shell cannot start or is killed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;
using testing::TerminalKind;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long

const std::string configStatus =
    "<Esc>-Talk   <F1>-Help   <F3>-Shell/DOS                          CONFIGURATION  ";

PtyOptions demoWithShell(const TempDir& dir, const std::string& shell) {
    testing::writeStandardFiles(dir.path());
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = {"/S"};
    o.workDir = dir.path();
    o.terminal = TerminalKind::Kitty;
    o.env = {{"SHELL", shell}};
    return o;
}

std::filesystem::path script(const TempDir& dir, const std::string& body) {
    const auto path = dir.path() / "myshell";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Opens the configuration screen and starts the shell.
void toShell(PtyProcess& p) {
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.type("k");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("hello<f1><f2>");
    ASSERT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
    p.type("<f3>");
}

// The configuration screen is whole again, in the program's own modes, and leads on.
void expectWholeConfiguration(PtyProcess& p) {
    ASSERT_TRUE(p.readUntil([&] { return p.screen().screenRowText(25) == configStatus; }, waitMs))
        << p.screen().dump();
    ASSERT_TRUE(p.waitForText(" Press Key in < > ", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.screen().alternateScreen());
    EXPECT_FALSE(p.screen().kittyFlags().empty()) << "the keyboard protocol is not set again";
    EXPECT_NE(p.screen().screenRowText(16).find("Macros(1000 max)   = 1"), std::string::npos);
    EXPECT_NE(p.screen().screenRowText(23).find("Set Port"), std::string::npos);
    for (int r = 1; r <= 14; ++r)
        EXPECT_EQ(p.screen().screenRowText(r).find_first_not_of(' '), std::string::npos) << r;
    // Keys reach the program again: ESC leads to the talk screen, F10 ends the run.
    p.type("<esc>");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    const auto status = p.waitExit(waitMs);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(Shell, RunsInTheTerminalsOwnModesAndTheScreenComesBackAfterAResize) {
    TempDir dir;
    const auto modes = dir.path() / "modes.txt";
    const auto shell = script(
        dir, "stty -a > '" + modes.string() + "'\necho shell-is-here\nread line\necho got-$line\n");
    PtyProcess p(demoWithShell(dir, shell.string()));
    toShell(p);
    ASSERT_TRUE(p.waitForText("shell-is-here", waitMs)) << p.screen().dump();
    EXPECT_FALSE(p.screen().alternateScreen());
    EXPECT_EQ(p.screen().rowText(1).substr(0, 19), "Type exit to return") << p.screen().dump();
    p.resize(30, 100);  // while the shell runs
    p.write("go\r");
    // The shell ends at once, and the program may have its own screen back before a look.
    ASSERT_TRUE(p.readUntil([&] { return p.output().find("got-go") != std::string::npos; }, waitMs))
        << p.screen().dump();
    expectWholeConfiguration(p);
    std::ifstream in(modes);
    const std::string stty((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(stty.find("icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
}

TEST(Shell, AnEmptyShellVariableRunsTheSystemShell) {
    TempDir dir;
    PtyProcess p(demoWithShell(dir, ""));
    toShell(p);
    ASSERT_TRUE(p.waitForText("Type exit to return", waitMs)) << p.screen().dump();
    p.write("echo from-sh-$((6*7))\r");
    ASSERT_TRUE(p.waitForText("from-sh-42", waitMs)) << p.screen().dump();
    p.write("exit\r");
    expectWholeConfiguration(p);
}

TEST(Shell, TheWordTheHeadingNamesLeavesEveryCommonShell) {
    // sh (dash here), bash and zsh as they are installed, each in a home of its own with no
    // start-up files of a user (an empty .zshrc, so that zsh asks no first-run questions).
    for (const char* name : {"sh", "bash", "zsh"}) {
        SCOPED_TRACE(name);
        std::string shell;
        for (const char* dir : {"/bin/", "/usr/bin/"})
            if (shell.empty() && ::access((std::string(dir) + name).c_str(), X_OK) == 0)
                shell = std::string(dir) + name;
        ASSERT_FALSE(shell.empty()) << name << " is not installed; scripts/setup --tests installs it";
        TempDir dir;
        std::ofstream(dir.path() / ".zshrc");
        PtyOptions o = demoWithShell(dir, shell);
        o.env.emplace_back("HOME", dir.path().string());
        PtyProcess p(o);
        toShell(p);
        ASSERT_TRUE(p.waitForText(" to return", waitMs)) << p.screen().dump();
        const std::string heading = p.screen().rowText(1);
        ASSERT_EQ(heading.rfind("Type ", 0), 0u) << heading;
        const std::size_t end = heading.find(" to return");
        ASSERT_NE(end, std::string::npos) << heading;
        const std::string word = heading.substr(5, end - 5);
        // The word as the screen shows it, once the shell is ready for it.
        p.write("echo ready-$((6*7))\r");
        ASSERT_TRUE(p.waitForText("ready-42", waitMs)) << p.screen().dump();
        p.write(word + "\r");
        expectWholeConfiguration(p);
    }
}

TEST(Shell, AShellThatCannotStartOrIsKilledIsReportedAndTheScreenComesBack) {
    struct Case {
        const char* name;
        std::string body;  // empty: a shell that does not exist
        std::string report;
    };
    const Case cases[] = {
        {"missing", "", "The shell could not be started (No such file or directory): "},
        {"killed", "kill -KILL $$\n", "The shell was ended by signal 9 (Killed): "},
        {"not runnable", "\x01", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string shell;
        if (c.body.empty()) {
            shell = (dir.path() / "no-such-shell").string();
        } else if (c.body == "\x01") {
            shell = dir.path().string();  // a directory
        } else {
            shell = script(dir, c.body).string();
        }
        PtyProcess p(demoWithShell(dir, shell));
        toShell(p);
        const std::string report =
            c.report.empty() ? "The shell could not be started (Permission denied): " : c.report;
        ASSERT_TRUE(p.waitForText(report, waitMs)) << p.screen().dump();
        EXPECT_TRUE(p.waitForText("Press any key to continue", waitMs)) << p.screen().dump();
        p.type("k");
        expectWholeConfiguration(p);
    }
}

// True once the process has ended: no longer there, or a zombie nobody has reaped yet.
bool ended(const std::string& pidText) {
    std::ifstream in("/proc/" + pidText + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

// Reads the program's output in short steps until the condition holds or the wait is over.
bool eventually(PtyProcess& p, const std::function<bool()>& done) {
    for (int waited = 0; !done(); waited += 50) {
        if (waited >= waitMs) return false;
        p.readFor(50);
    }
    return true;
}

std::string firstLine(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

// An interactive bash ignores SIGTERM. A signal that ends the program ends the shell as a
// hang-up of the terminal would, with the job it runs in the foreground, and the program then
// saves and ends as for any stop request, on either keyboard protocol.
TEST(Shell, AStopSignalDuringTheShellEndsItAndTheProgramSavesAndEnds) {
    for (const TerminalKind kind : {TerminalKind::Kitty, TerminalKind::Legacy}) {
        for (const int sig : {SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(sig)) +
                         (kind == TerminalKind::Kitty ? ", kitty" : ", legacy"));
            TempDir dir;
            PtyOptions o = demoWithShell(dir, "/bin/bash");
            o.terminal = kind;
            o.env.emplace_back("HOME", dir.path().string());  // no .bashrc of the user's
            PtyProcess p(o);
            toShell(p);
            ASSERT_TRUE(p.waitForText("Type exit to return", waitMs)) << p.screen().dump();
            const auto shellPid = dir.path() / "shell.pid", jobPid = dir.path() / "job.pid";
            p.write("echo $$ > shell.pid; (echo $BASHPID > job.pid; exec sleep 600)\r");
            ASSERT_TRUE(eventually(p, [&] { return !firstLine(jobPid).empty(); }))
                << p.screen().dump();
            const std::string shell = firstLine(shellPid), job = firstLine(jobPid);

            p.signal(sig);
            const auto status = p.waitExit(waitMs);
            ASSERT_TRUE(status.has_value()) << "the program did not end\n" << p.screen().dump();
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
            EXPECT_EQ(testing::bytesOf(dir.path() / "Voxline.cfg"),
                      testing::crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}));
            EXPECT_TRUE(ended(shell)) << "bash " << shell << " still runs";
            EXPECT_TRUE(eventually(p, [&] { return ended(job); }))
                << "the job " << job << " still runs";
            p.readFor(100);
            EXPECT_FALSE(p.screen().alternateScreen());
        }
    }
}

}  // namespace
}  // namespace voxline
