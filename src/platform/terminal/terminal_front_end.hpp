#pragma once
// The program on a text terminal: raw keyboard input decoded into key events, the screen model
// rendered before each wait, and the terminal handed back intact on every way out. Its speaker
// and shell come with it.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/key_source.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "platform/terminal/terminal_renderer.hpp"
#include "platform/terminal/terminal_shell.hpp"
#include "platform/terminal/terminal_signals.hpp"
#include "platform/terminal/terminal_speaker.hpp"
#include "platform/text_screen.hpp"

namespace voxline::terminal {

class TerminalFrontEnd : public KeySource {
  public:
    // How long an answer to the start-up queries may take before the terminal counts as dumb.
    static constexpr int queryTimeoutMs = 500;
    // Bytes taken from the terminal in one read: the most one wait hands on.
    static constexpr std::size_t readBytes = 4096;
    // Keys typed while the start-up queries ran that are kept for the program.
    static constexpr std::size_t maxEarlyEvents = 256;
    // While the program is busy with keys that keep coming, the screen is still drawn between
    // two reads, at most this often.
    static constexpr int busyFrameMs = 40;

    // Runs on the controlling terminal, /dev/tty. Throws VoxlineError when there is none.
    explicit TerminalFrontEnd(TextScreen& screen);
    // Runs on the given terminal descriptors, which stay the caller's to close.
    TerminalFrontEnd(TextScreen& screen, int inputFd, int outputFd);
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

    // Appends the events of at most one read of the terminal.
    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override;
    bool reportsReleases() const override { return kitty_ && active_ && !suspended_; }
    // True when the terminal speaks the kitty keyboard protocol, so that the keys pressed
    // alone can be seen.
    bool kittyKeyboard() const { return kitty_; }

    // Draws what changed on the screen since the last frame.
    void render();
    // Draws everything again on the next render.
    void redraw();
    // Writes bytes to the terminal as they are, such as the bell.
    void writeOutput(std::string_view bytes);
    // Hands the terminal back in its own modes (for a shell), and takes it again.
    void suspend();
    void resume();
    // Puts the terminal back as it was found. Safe to call more than once.
    void restore();

    // While suspended: readable when a signal came.
    int signalFd() const { return signals_.fd(); }
    // While suspended: takes the signals that came and returns the first that asks the program
    // to end, or 0. Job control and resizes are the suspended terminal's own business then; the
    // size is read again at resume.
    int takeStopSignal();

    int inputFd() const { return in_; }
    int outputFd() const { return out_; }

  private:
    void start();
    void enterProgramModes();
    void queryKeyboardProtocol();
    void readSize();
    // Reads what the terminal sent and decodes it into out.
    void readInput(std::vector<KeyEvent>& out);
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
    std::uint64_t renderedVersion_ = 0;
    std::int64_t lastRenderMs_ = 0;
    bool needsRender_ = true;
    bool active_ = false;
    bool suspended_ = false;
    bool kitty_ = false;
};

}  // namespace voxline::terminal
