// SPDX-License-Identifier: GPL-3.0-or-later
// Every program a test starts -- kitty, openbox, PulseAudio's client and server, the speech
// service, the program itself with its rescue folder -- keeps its caches, settings and files in
// a home of the test process's own, never in the home of the one who runs the tests. Made before
// any test starts and removed when the process ends. A source of each test program, so that it
// is always linked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/threads_left_behind.hpp"

namespace {

std::string home;
pid_t owner = 0;

void removeHome() {
    // A forked child that ends through exit() leaves the home to the process that made it.
    if (::getpid() != owner) return;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

const bool privateHome = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "voxline-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    home = pattern;
    owner = ::getpid();
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
    std::atexit(removeHome);
    return true;
}();

// A test that ends while a helper thread is still inside a library's opening (the general
// model's) leaves that thread as the program does: the process ends without its exit handlers,
// which would free what the thread still uses. Registered after the last test, so that it runs
// before every other exit handler.
void endWithoutTearingDownWhatIsLeftRunning() {
    if (::getpid() != owner || !voxline::threadLeftBehind()) return;
    removeHome();
    std::fflush(nullptr);
    std::_Exit(testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
}

struct LeftRunning : testing::Environment {
    void TearDown() override { std::atexit(endWithoutTearingDownWhatIsLeftRunning); }
};

[[maybe_unused]] testing::Environment* const leftRunning =
    testing::AddGlobalTestEnvironment(new LeftRunning);

}  // namespace
