// The real program in a real kitty on a private X server: a short tap of F10 (as an on-screen
// keyboard or a switch device sends it) ends the program, and its release never reaches the
// shell that comes after: the shell reads exactly the line typed next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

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

TEST(Kitty, TheReleaseOfTheF10ThatEndedTheProgramNeverReachesTheShell) {
    VOXLINE_REQUIRE(::access("/usr/bin/kitty", X_OK) == 0, "kitty is not installed here");
    testing::Xvfb x;
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    testing::TempDir dir;
    testing::writeStandardFiles(dir.path());
    const auto d = dir.path();
    // The program, then a shell that reads one line, as a user's shell would after it.
    std::ofstream(d / "run.sh") << "#!/bin/sh\n"
                                << "cd '" << d.string() << "'\n"
                                << "export SDL_AUDIODRIVER=dummy VOXLINE_UI=terminal\n"
                                << "sh -c 'echo $$ > pid; exec \"$0\" /S' '" << VOXLINE_BINARY
                                << "'\n"
                                << "echo $? > status\n"
                                << "IFS= read -r line\n"
                                << "printf %s \"$line\" > after.txt\n";
    std::filesystem::permissions(d / "run.sh", std::filesystem::perms::owner_all);
    const pid_t kitty = ::fork();
    if (kitty == 0) {
        ::setenv("DISPLAY", x.display().c_str(), 1);
        // The X connection for the desktop's Caps Lock brings the desktop's libraries along.
        ::setenv("ASAN_OPTIONS", testing::windowAsanOptions().c_str(), 1);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execlp("kitty", "kitty", "--config", "NONE", "-o", "initial_window_width=80c", "-o",
                 "initial_window_height=25c", (d / "run.sh").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(kitty, 0);
    auto xdo = [&](const std::string& args) {
        return testing::runOnDisplay(x, "xdotool " + args).has_value();
    };
    // Running once its terminal is in raw mode, and past its start-up queries.
    ASSERT_TRUE(waitUntil([&] { return !fileText(d / "pid").empty(); }));
    const std::string tty =
        "/proc/" + fileText(d / "pid").substr(0, fileText(d / "pid").find('\n')) + "/fd/0";
    EXPECT_TRUE(waitUntil([&] {
        const int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY);
        termios t{};
        const bool raw = fd >= 0 && ::tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON);
        if (fd >= 0) ::close(fd);
        return raw;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(xdo("key Return"));  // past the demonstration notice
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(xdo("keydown F10 sleep 0.02 keyup F10"));
    EXPECT_TRUE(waitUntil([&] { return !fileText(d / "status").empty(); }))
        << "F10 did not end the program";
    EXPECT_EQ(fileText(d / "status"), "0\n");
    ASSERT_TRUE(xdo("type ok"));
    ASSERT_TRUE(xdo("key Return"));
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(d / "after.txt"); }));
    EXPECT_EQ(fileText(d / "after.txt"), "ok") << "the shell got more than the line typed";
    ::kill(kitty, SIGTERM);
    ::waitpid(kitty, nullptr, 0);
}

}  // namespace
}  // namespace voxline
