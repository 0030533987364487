// SPDX-License-Identifier: GPL-3.0-or-later
// The real voxline program and its command line: the options that answer and end, and the
// switch that decides whether the program speaks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long

// What a run that ends by itself left: its status, what it wrote to stdout and stderr, and
// what reached its terminal.
struct Finished {
    std::optional<int> status;  // nothing when it had to be killed
    std::string out, err, terminal;
};

// Runs the program in dir with a terminal of its own as the controlling terminal and stdin,
// and stdout and stderr on pipes; kills it if it has not ended within waitMs.
Finished runToEnd(const std::vector<std::string>& args, const fs::path& dir, const fs::path& home) {
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("HOME", home.c_str(), 1);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_DATA_HOME", "VOXLINE_UI"})
            ::unsetenv(name);
        std::vector<char*> argv{const_cast<char*>(VOXLINE_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VOXLINE_BINARY, argv.data());
        ::_exit(127);
    }
    ::close(slave);
    ::close(out[1]);
    ::close(err[1]);
    Finished f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {master, POLLIN, 0}};
    std::string* into[] = {&f.out, &f.err, &f.terminal};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (::poll(fds, 3, static_cast<int>(left.count())) <= 0) continue;
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;  // poll() skips it from now on
            }
        }
    }
    int st = 0;
    if (fds[0].fd >= 0 || fds[1].fd >= 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
    } else if (::waitpid(pid, &st, 0) == pid) {
        f.status = st;
    }
    for (int fd : {out[0], err[0], master}) ::close(fd);
    return f;
}

std::set<std::string> namesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string sourceFile(const fs::path& name) {
    std::ifstream in(fs::path(VOXLINE_DATA_DIR) / ".." / ".." / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What follows the marker in a source file, to the end of its line.
std::string restOfLine(const fs::path& name, const std::string& marker) {
    const std::string s = sourceFile(name);
    const auto at = s.find(marker);
    if (at == std::string::npos) return "(no " + marker + " in " + name.string() + ")";
    const auto from = at + marker.size();
    return s.substr(from, s.find('\n', from) - from);
}

// The version in the project's own declaration, "project(voxline VERSION 2.0 ...)".
std::string projectVersion() {
    const std::string rest = restOfLine("CMakeLists.txt", "project(voxline VERSION ");
    return rest.substr(0, rest.find_first_not_of("0123456789."));
}

// The arguments that the desktop entry starts the program with.
std::vector<std::string> desktopEntryArguments() {
    std::istringstream words(restOfLine("data/voxline.desktop", "\nExec=voxline"));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    return args;
}

TEST(CommandLineProgram, OptionsThatAnswerEndBeforeTheTerminalOrTheFolderIsTouched) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;        // exactly, unless empty and outHas is set
        std::string outHas[4];  // texts that stdout holds
        std::string errHas;     // a text that the one line on stderr holds
    };
    const Case cases[] = {
        {{"--help"}, 0, "", {"Usage: voxline", "/S", "VOXLINE_COM1", "Macro.Lst"}, ""},
        {{"/S", "--help"}, 0, "", {"--folder DIR", "Voxline.cfg", "Word.dic", "--version"}, ""},
        {{"--version"}, 0, "voxline " + projectVersion() + "\n", {}, ""},
        {{"--bogus"}, 2, "", {}, "'--bogus'"},
        {{"/S", "-x"}, 2, "", {}, "'-x'"},
        {{"--folder"}, 2, "", {}, "'--folder'"},
        {{"--folder", "missing"}, 2, "", {}, "missing"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "]";
        TempDir dir, home;
        const Finished f = runToEnd(c.args, dir.path(), home.path());
        EXPECT_TRUE(exitedWith(f.status, c.status)) << shown;
        if (c.outHas[0].empty()) {
            EXPECT_EQ(f.out, c.out) << shown;
        }
        for (const std::string& has : c.outHas)
            EXPECT_NE(f.out.find(has), std::string::npos) << shown << " lacks " << has;
        if (c.errHas.empty()) {
            EXPECT_EQ(f.err, "") << shown;
        } else {
            EXPECT_NE(f.err.find("voxline: "), std::string::npos) << shown << f.err;
            EXPECT_NE(f.err.find(c.errHas), std::string::npos) << shown << f.err;
            EXPECT_EQ(f.err.find('\n'), f.err.size() - 1) << shown << ": one line";
        }
        EXPECT_EQ(f.terminal, "") << shown << ": the terminal was touched";
        EXPECT_TRUE(namesIn(dir.path()).empty()) << shown;
        EXPECT_TRUE(namesIn(home.path()).empty()) << shown;
    }
}

// A folder used before, a plain file as COM1 that receives what would be spoken, and a home
// folder of the test's own.
struct TalkingRun {
    TempDir dir, home, elsewhere;
    fs::path com1 = elsewhere.path() / "speech.txt";
    TalkingRun() {
        testing::writeStandardFiles(dir.path());
        testing::put(com1, "");
    }
    PtyOptions options(const std::vector<std::string>& args) const {
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = args;
        o.workDir = dir.path();
        o.env = {{"VOXLINE_COM1", com1.string()}, {"HOME", home.path().string()}};
        return o;
    }
};

TEST(CommandLineProgram, TheSwitchAsAWholeArgumentInEitherCaseAndNothingElseSelectsDemo) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"/S"}, true}, {{"notes", "/s", "more"}, true}, {{"--demo"}, true}, {{"/srv/x"}, false},
        {{"S"}, false},
    };
    for (const auto& [args, demo] : cases) {
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        TalkingRun r;
        PtyProcess p(r.options(args));
        if (demo) {
            ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << shown;
            p.type("x");
        }
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << shown << p.screen().dump();
        p.type("hi<enter>");  // F10 comes after the line is spoken or shown
        if (demo) {
            EXPECT_TRUE(p.waitForText("< HI >", waitMs)) << shown << p.screen().dump();
        }
        p.type("<f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0)) << shown;
        // Spoken only outside the demonstration; either way no file is made beside the three.
        EXPECT_EQ(testing::bytesOf(r.com1), demo ? "" : "hi \r") << shown;
        EXPECT_EQ(namesIn(r.dir.path()),
                  (std::set<std::string>{"Voxline.cfg", "Word.dic", "Macro.Lst"}))
            << shown;
        EXPECT_EQ(namesIn(r.elsewhere.path()), std::set<std::string>{"speech.txt"}) << shown;
        EXPECT_TRUE(namesIn(r.home.path()).empty()) << shown;
    }
    EXPECT_FALSE(fs::exists("/srv/x"));
}

// A first run makes the three files, each after a screen that waits for a key.
void firstDemoRun(PtyProcess& p) {
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.type("x");
    ASSERT_TRUE(p.waitForText("Creating new Voxline.cfg file", waitMs)) << p.screen().dump();
    p.type("k");
    ASSERT_TRUE(p.waitForText("creating file Word.dic", waitMs)) << p.screen().dump();
    p.type("a");
    ASSERT_TRUE(p.waitForText("Creating  file Macro.lst", waitMs)) << p.screen().dump();
    p.type("b");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

TEST(CommandLineProgram, TheFilesLiveInTheFolderGivenOrInTheDesktopsDataFolder) {
    const std::set<std::string> three{"Voxline.cfg", "Word.dic", "Macro.Lst"};
    {
        TalkingRun r;
        const fs::path given = r.elsewhere.path() / "talk";
        fs::create_directory(given);
        PtyProcess p(r.options({"--folder", given.string(), "/S"}));
        firstDemoRun(p);
        EXPECT_EQ(namesIn(given), three);
    }
    {
        // Started as the desktop entry starts it; the folder is made with its parents.
        TalkingRun r;
        std::vector<std::string> args = desktopEntryArguments();
        args.push_back("/S");
        PtyOptions o = r.options(args);
        fs::remove_all(r.dir.path());
        const fs::path data = r.elsewhere.path() / "data";
        o.env.emplace_back("XDG_DATA_HOME", data.string());
        o.workDir = r.home.path();
        PtyProcess p(o);
        firstDemoRun(p);
        EXPECT_EQ(namesIn(data / "voxline"), three);
        EXPECT_TRUE(namesIn(r.home.path()).empty());
    }
    {
        // Without XDG_DATA_HOME the folder is under the home folder.
        TalkingRun r;
        PtyOptions o = r.options({"--folder-from-desktop", "/S"});
        o.workDir = r.elsewhere.path();
        o.env.emplace_back("XDG_DATA_HOME", "");
        PtyProcess p(o);
        firstDemoRun(p);
        EXPECT_EQ(namesIn(r.home.path() / ".local" / "share" / "voxline"), three);
        EXPECT_EQ(namesIn(r.elsewhere.path()), std::set<std::string>{"speech.txt"});
    }
}

}  // namespace
}  // namespace voxline
