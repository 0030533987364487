// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program on a text terminal: raw keyboard input decoded into key events, the screen model
// rendered before each wait, and the terminal handed back intact on every way out. Its speaker
// and shell come with it.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_locks.hpp"
#include "platform/key_source.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_renderer.hpp"
#include "platform/terminal/terminal_shell.hpp"
#include "platform/terminal/terminal_signals.hpp"
#include "platform/terminal/terminal_speaker.hpp"
#include "platform/text_screen.hpp"

namespace voxline::terminal {

// The termios settings of the program's raw mode, made from the terminal's own.
termios rawModeFrom(const termios& t);

class TerminalFrontEnd : public KeySource, public ShellTerminal {
  public:
    // How long an answer to the start-up queries may take before the terminal counts as dumb.
    // The wait ends at the answer to the device attributes, which every terminal in use gives;
    // a kitty still busy with its own start on a loaded machine gives it half a second late,
    // and taken for a terminal without the protocol it would lose the keys pressed alone and
    // the Caps Lock set back on the desktop for the whole run.
    static constexpr int queryTimeoutMs = 3000;
    // Bytes taken from the terminal in one read: the most one wait hands on.
    static constexpr std::size_t readBytes = 4096;
    // Keys typed while the start-up queries ran that are kept for the program.
    static constexpr std::size_t maxEarlyEvents = 256;
    // While the program is busy with keys that keep coming, the screen is still drawn between
    // two reads, at most this often.
    static constexpr int busyFrameMs = 40;
    // How long the way out waits for the release of a key still down (the F10 that ended
    // the program), so that the release does not reach the shell.
    static constexpr int releaseWaitMs = 500;
    // Keys noted as down; more at once are not noted.
    static constexpr std::size_t maxKeysDown = 32;

    // Runs on the controlling terminal, /dev/tty. Throws VoxlineError when there is none.
    explicit TerminalFrontEnd(TextScreen& screen);
    // Runs on the given terminal descriptors, which stay the caller's to close.
    TerminalFrontEnd(TextScreen& screen, int inputFd, int outputFd);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Appends the events of at most one read of the terminal.
    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override;
    void showScreen() override {
        render();
        screenWritten();
    }
    bool reportsReleases() const override { return kitty_ && active_ && !suspended_; }
    bool screenHidden() const override { return renderer_.tooSmall(); }
    // True when the terminal speaks the kitty keyboard protocol, so that the keys pressed
    // alone can be seen.
    bool kittyKeyboard() const { return kitty_; }

    // Draws what changed on the screen since the last frame.
    void render();
    // Draws everything again on the next render.
    void redraw();
    // Writes a line to the terminal once it is handed back, for the shell's user to read.
    void writeStartingTerminal(std::string_view text);
    // Writes bytes to the terminal as they are, such as the bell.
    void writeOutput(std::string_view bytes);
    // Hands the terminal back in its own modes (for a shell), and takes it again.
    void suspend() override;
    void resume() override;
    // Puts the terminal back as it was found. Safe to call more than once.
    void restore();

    // The desktop's lock keys, handed back when the program lets the keyboard go; taken now.
    void setDesktopLocks(std::unique_ptr<DesktopLocks> locks);
    // While suspended: readable when a signal came.
    int signalFd() const override { return signals_.fd(); }
    // While suspended: takes the signals that came and returns the first that asks the program
    // to end, or 0. Job control and resizes are the suspended terminal's own business then; the
    // size is read again at resume.
    int takeStopSignal() override { return signals_.takeEndingSignal(); }

    int inputFd() const override { return in_; }
    int outputFd() const override { return out_; }

  private:
    void start();
    void enterProgramModes();
    void queryKeyboardProtocol();
    void readSize();
    // Reads what the terminal sent and decodes it into out.
    void readInput(std::vector<KeyEvent>& out);
    // Notes the keys down and the focus changes among the events from index from.
    void noteEvents(std::vector<KeyEvent>& out, std::size_t from);
    // The kitty way out: the releases of keys still down, and whatever else is in flight. What
    // was read is kept in handedBack_, up to maxEarlyEvents.
    void drainBeforeLeaving();
    void handleSignals(bool mayRender);
    // SIGTSTP: hands the terminal back, stops, and takes the terminal again when continued.
    void stopForJobControl();
    // SIGCONT: the terminal may have been changed while the program was stopped.
    void continued(bool mayRender);
    void writeAll(std::string_view bytes);
    std::string leaveBytes() const;

    TextScreen& screen_;
    int in_ = -1, out_ = -1;
    std::optional<int> ownedFd_;
    termios saved_{};
    TerminalSignals signals_;
    KeyDecoder decoder_;
    TerminalRenderer renderer_;
    std::vector<KeyEvent> early_;  // keys typed while the start-up queries ran
    // Keys read while the terminal was handed back: typed to the program, they are its own
    // when a SIGCONT ends the stop before it began.
    std::vector<KeyEvent> handedBack_;
    std::uint64_t renderedVersion_ = 0;
    std::int64_t lastRenderMs_ = 0;
    bool needsRender_ = true;
    bool active_ = false;
    bool suspended_ = false;
    bool kitty_ = false;
    std::set<std::string> keysDown_;
    bool suspendAsked_ = false;  // Ctrl+Z came
    int cursorColour_ = -1;      // the colour last given to kitty's cursor; -1: its own
    std::unique_ptr<DesktopLocks> locks_;
};

}  // namespace voxline::terminal
