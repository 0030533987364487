// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real voxline program started as a desktop starts it: no terminal at all, on the display
// of a private X server, so that it opens its own window.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/xvfb.hpp"

namespace voxline::testing {

// ASAN_OPTIONS for a program on a desktop: the leak check is off, because the desktop's
// libraries (D-Bus, which a display brings up for the input method and the sound system, the
// software OpenGL driver that is unloaded before the check) keep memory to the end that no one
// frees; an allocation too large for the sanitizer fails as it would without it (SDL carries
// on); every other check stays on.
std::string windowAsanOptions();

class WindowProcess {
  public:
    // Starts the program in workDir with args; its stderr goes to workDir/stderr.txt. Without
    // waitForWindow it does not wait for the program's window.
    WindowProcess(const Xvfb& x, const std::filesystem::path& workDir,
                  const std::vector<std::string>& args, bool waitForWindow = true);
    // Kills the program if it still runs.
    ~WindowProcess();
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    pid_t pid() const { return pid_; }
    // The X id of the program's window ("0x..." or decimal, as xdotool prints it); empty when
    // none appeared within the wait.
    const std::string& window() const { return window_; }
    // The exit status once the program ended within ms; nullopt when it still runs.
    std::optional<int> waitForExit(int ms);

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::string window_;
};

}  // namespace voxline::testing
