// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the messages that libraries print on stderr (the sound system, the speech engine) off
// the full-screen terminal. While it lives, fd 2 goes to /dev/null if it was a terminal; the
// program's own last words go to the terminal through original().
namespace voxline {

class QuietStderr {
  public:
    QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;
    // Puts the original stderr back.
    ~QuietStderr();
    // Writes text to the original stderr.
    void write(const char* text) const;

  private:
    int saved_ = -1;  // the original fd 2 while it is redirected
};

}  // namespace voxline
