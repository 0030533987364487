// SPDX-License-Identifier: GPL-3.0-or-later
// The window's shell: the command interpreter in a terminal emulator of its own, and a clear
// word when there is none.
#include "platform/window/window_shell.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "support/test_files.hpp"

namespace voxline::window {
namespace {

// Runs the window's shell against small scripts that play the terminal emulator and the command
// interpreter, picked through environment variables. The environment belongs to the whole process,
// so the fixture saves those variables before a test and puts them back afterwards. Each test sets
// them, calls run and checks its answer: an empty string for success, otherwise a message for the
// user.
class WindowShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"TERMINAL", "SHELL", "PATH"}) {
            const char* v = std::getenv(name);
            // An unset variable is kept apart from an empty one, so that it is removed again and
            // not set to "".
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    std::string script(const char* name, const std::string& body) {
        const auto p = dir_.path() / name;
        // The unnamed stream closes at the end of this line; a script still open for writing could
        // not be executed.
        std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
        ::chmod(p.c_str(), 0755);
        return p.string();
    }
    testing::TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(WindowShellTest, TheShellRunsInTheTerminalEmulatorUnderItsHeading) {
    const std::string out = (dir_.path() / "out.txt").string();
    // A terminal emulator runs what follows -e, here with its output kept in a file.
    ::setenv("TERMINAL",
             script("term", "[ \"$1\" = -e ] || exit 3\nshift\nexec \"$@\" > " + out).c_str(), 1);
    ::setenv("SHELL", script("shell", "echo the shell ran").c_str(), 1);
    WindowShell shell(nullptr);
    EXPECT_EQ(shell.run("Type exit to return"), "");
    // The heading, a blank line, then the interpreter's own output.
    EXPECT_EQ(testing::bytesOf(out), "Type exit to return\n\nthe shell ran\n");
}

TEST_F(WindowShellTest, NoTerminalEmulatorIsSaidClearly) {
    // Made before the variables change, so run must read them at each call.
    WindowShell shell(nullptr);
    ::setenv("TERMINAL", (dir_.path() / "no-such-terminal").c_str(), 1);
    EXPECT_EQ(shell.run("Type exit to return"),
              "No terminal emulator found for the shell: install one, or set TERMINAL");
    ::unsetenv("TERMINAL");
    ::setenv("PATH", dir_.path().c_str(), 1);  // no x-terminal-emulator on it
    EXPECT_EQ(shell.run("Type exit to return"),
              "No terminal emulator found for the shell: install one, or set TERMINAL");
}

TEST_F(WindowShellTest, ATerminalEmulatorEndedByASignalIsReported) {
    ::setenv("TERMINAL", script("term", "kill -KILL $$").c_str(), 1);
    WindowShell shell(nullptr);
    // The script kills itself: $$ is its own process number, and KILL is signal 9.
    const std::string problem = shell.run("Type exit to return");
    EXPECT_NE(problem.find("ended by signal 9"), std::string::npos) << problem;
}

}  // namespace
}  // namespace voxline::window
