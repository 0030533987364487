// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real kitty on a private X server: a short tap of F10 (as an on-screen
// keyboard or a switch device sends it) ends the program, and its release never reaches the
// shell that comes after: the shell reads exactly the line typed next. On a desktop with a
// window manager, the X server's Caps Lock that the program's own Caps Lock toggled is as it
// was found whenever the program lets the keyboard go.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/desktop.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"

namespace voxline {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int waitMs = 20000;  // generous: only a failing test waits this long

// Polls f every 50 ms until it holds or the wait is over.
template <typename F>
bool waitUntil(F f) {
    const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
    while (Clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// kitty running the program in d (its pid in d/pid, its exit status in d/status) and then the
// shell lines after, with remote control on a socket in d, through which the test reads kitty's
// screen.
class KittyProgram {
  public:
    KittyProgram(const testing::Xvfb& x, const std::filesystem::path& d,
                 const std::string& after = "")
        : x_(x), d_(d) {
        std::ofstream(d / "run.sh")
            << "#!/bin/sh\n"
            << "cd '" << d.string() << "'\n"
            << "export SDL_AUDIODRIVER=dummy VOXLINE_UI=terminal\n"
            << "sh -c 'echo $$ > pid; exec \"$0\" /S' '" << VOXLINE_BINARY << "'\n"
            << "echo $? > status\n"
            << after;
        std::filesystem::permissions(d / "run.sh", std::filesystem::perms::owner_all);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("DISPLAY", x.display().c_str(), 1);
            ::setenv("ASAN_OPTIONS", testing::windowAsanOptions().c_str(), 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string listen = "unix:" + (d / "kitty.sock").string();
            ::execlp("kitty", "kitty", "--config", "NONE", "-o", "allow_remote_control=yes",
                     "--listen-on", listen.c_str(), "-o", "initial_window_width=80c", "-o",
                     "initial_window_height=25c", (d / "run.sh").c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~KittyProgram() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    KittyProgram(const KittyProgram&) = delete;
    KittyProgram& operator=(const KittyProgram&) = delete;

    // The rows kitty shows, one line each.
    std::string text() const {
        return testing::runOnDisplay(x_, "kitty @ --to unix:'" + (d_ / "kitty.sock").string() +
                                             "' get-text 2>/dev/null")
            .value_or("");
    }
    bool waitForText(const std::string& t) const {
        return waitUntil([&] { return text().find(t) != std::string::npos; });
    }
    // The first row of kitty's screen, the talk line, begins with t.
    bool waitForRow1(const std::string& t) const {
        return waitUntil([&] { return text().rfind(t, 0) == 0; });
    }
    bool ended() const {
        return waitUntil([&] { return !fileText(d_ / "status").empty(); });
    }

  private:
    const testing::Xvfb& x_;
    std::filesystem::path d_;
    pid_t pid_ = -1;
};

TEST(Kitty, TheReleaseOfTheF10ThatEndedTheProgramNeverReachesTheShell) {
    VOXLINE_REQUIRE(::access("/usr/bin/kitty", X_OK) == 0, "kitty is not installed here");
    testing::Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    testing::TempDir dir;
    testing::writeStandardFiles(dir.path());
    const auto d = dir.path();
    // The program, then a shell that reads one line, as a user's shell would after it.
    KittyProgram kitty(x, d, "IFS= read -r line\nprintf %s \"$line\" > after.txt\n");
    auto xdo = [&](const std::string& args) {
        return testing::runOnDisplay(x, "xdotool " + args).has_value();
    };
    ASSERT_TRUE(kitty.waitForText("DEMONSTRATION OPTION")) << kitty.text();
    ASSERT_TRUE(xdo("key Return"));  // past the demonstration notice
    ASSERT_TRUE(kitty.waitForText("Instant Talk Keys")) << kitty.text();
    ASSERT_TRUE(xdo("keydown F10 sleep 0.02 keyup F10"));
    EXPECT_TRUE(kitty.ended()) << "F10 did not end the program";
    EXPECT_EQ(fileText(d / "status"), "0\n");
    ASSERT_TRUE(xdo("type ok"));
    ASSERT_TRUE(xdo("key Return"));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(d / "after.txt"); }));
    EXPECT_EQ(fileText(d / "after.txt"), "ok") << "the shell got more than the line typed";
}

// Caps Lock pressed alone in the program is the program's own; the X server's lock, which kitty
// passes the key to as well, is set back when kitty loses the focus and when F10 ends the
// program.
TEST(Kitty, TheDesktopsCapsLockIsLeftAsItWasFound) {
    VOXLINE_REQUIRE(::access("/usr/bin/kitty", X_OK) == 0, "kitty is not installed here");
    testing::Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    testing::WindowManager wm(x);
    VOXLINE_REQUIRE(wm.running(), "openbox cannot start here");
    testing::OtherWindow other(x);
    ASSERT_FALSE(other.id().empty());
    testing::TempDir dir;
    testing::writeStandardFiles(dir.path());
    KittyProgram kitty(x, dir.path());
    auto xdo = [&](const std::string& args) {
        return testing::runOnDisplay(x, "xdotool " + args).has_value();
    };
    auto capsLockBecomes = [&](bool on) {
        return waitUntil([&] { return testing::capsLockOn(x) == on; });
    };
    // Polled: a search that meets a window going away as it looks fails.
    std::string window;
    ASSERT_TRUE(waitUntil([&] {
        window =
            testing::runOnDisplay(x, "xdotool search --onlyvisible --class kitty").value_or("");
        window = window.substr(0, window.find('\n'));
        return !window.empty();
    })) << "no kitty window";
    ASSERT_TRUE(kitty.waitForText("DEMONSTRATION OPTION")) << kitty.text();
    ASSERT_EQ(testing::capsLockOn(x), false);
    ASSERT_TRUE(xdo("windowactivate --sync " + window));
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(kitty.waitForText("Instant Talk Keys")) << kitty.text();
    ASSERT_TRUE(xdo("key Caps_Lock"));
    ASSERT_TRUE(xdo("type --delay 60 'ab'"));
    ASSERT_TRUE(kitty.waitForRow1("AB")) << kitty.text();
    EXPECT_EQ(testing::capsLockOn(x), true) << "the key did not reach the X server";
    ASSERT_TRUE(xdo("windowactivate --sync " + other.id()));
    EXPECT_TRUE(capsLockBecomes(false)) << "leaving kitty left the desktop's Caps Lock on";
    ASSERT_TRUE(xdo("windowactivate --sync " + window));
    ASSERT_TRUE(xdo("key Caps_Lock"));  // the program's capitals off, the X server's lock on
    ASSERT_TRUE(xdo("type --delay 60 'c'"));
    ASSERT_TRUE(kitty.waitForRow1("ABc")) << kitty.text();
    EXPECT_EQ(testing::capsLockOn(x), true);
    ASSERT_TRUE(xdo("key F10"));
    ASSERT_TRUE(kitty.ended()) << "F10 did not end the program";
    EXPECT_EQ(fileText(dir.path() / "status"), "0\n");
    EXPECT_EQ(testing::capsLockOn(x), false) << "F10 left the desktop's Caps Lock on";
}

}  // namespace
}  // namespace voxline
