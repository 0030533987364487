// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program on a Linux virtual console: the keyboard in medium-raw mode, so that every key's
// press and release can be seen, decoded through the console's own keymap; the screen model
// drawn in the console's colours and glyphs before each wait; and the keyboard mode, the
// termios settings, the screen and the cursor given back on every way out.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/medium_raw_decoder.hpp"
#include "platform/key_source.hpp"
#include "platform/terminal/terminal_renderer.hpp"
#include "platform/terminal/terminal_shell.hpp"
#include "platform/terminal/terminal_signals.hpp"
#include "platform/text_screen.hpp"

namespace voxline::console {

class ConsoleFrontEnd : public KeySource, public terminal::ShellTerminal {
  public:
    // Bytes taken from the console in one read: the most one wait hands on.
    static constexpr std::size_t readBytes = 4096;
    // While keys keep coming, the screen is still drawn between two reads, at most this often.
    static constexpr int busyFrameMs = 40;

    // Runs on the controlling terminal, /dev/tty. Throws VoxlineError when it is no virtual
    // console or its keyboard cannot be had.
    explicit ConsoleFrontEnd(TextScreen& screen);
    ~ConsoleFrontEnd() override;
    ConsoleFrontEnd(const ConsoleFrontEnd&) = delete;
    ConsoleFrontEnd& operator=(const ConsoleFrontEnd&) = delete;

    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override;
    void showScreen() override {
        render();
        screenWritten();
    }
    bool reportsReleases() const override { return active_ && !suspended_; }

    // Draws what changed on the screen since the last frame.
    void render();
    // Gives the console back as it was found. Safe to call more than once.
    void restore();

    void suspend() override;
    void resume() override;
    int inputFd() const override { return fd_; }
    int outputFd() const override { return fd_; }
    int signalFd() const override { return signals_.fd(); }
    int takeStopSignal() override { return signals_.takeEndingSignal(); }

  private:
    void enterProgramModes();
    // True while the keyboard and the tty are still in the modes enterProgramModes set.
    bool inProgramModes() const;
    void readSize();
    void readInput(std::vector<KeyEvent>& out);
    void handleSignals(bool mayRender);
    void writeAll(std::string_view bytes);
    std::string leaveBytes() const;
    // Gives the keyboard mode, the screen and the termios settings back.
    void giveBack();

    TextScreen& screen_;
    int fd_ = -1;
    std::string device_;  // /dev/ttyN, for a console hung up under the program
    termios saved_{};
    int savedMode_ = 0;
    terminal::TerminalSignals signals_;
    std::optional<MediumRawDecoder> decoder_;
    terminal::TerminalRenderer renderer_;
    std::uint64_t renderedVersion_ = 0;
    std::int64_t lastRenderMs_ = 0;
    bool needsRender_ = true;
    bool active_ = false;
    bool suspended_ = false;
};

}  // namespace voxline::console
