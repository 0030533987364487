#pragma once
// Turns the bytes a terminal sends into key events: plain characters, the escape sequences of
// the extended keys, the kitty keyboard protocol and UTF-8 text. Pure logic; the front-end does
// the reading.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_event.hpp"
#include "platform/terminal/terminal_reply.hpp"

namespace voxline::terminal {

class KeyDecoder {
  public:
    // Decodes bytes in any chunking; a sequence cut short waits for the rest.
    void feed(std::string_view bytes, std::vector<KeyEvent>& out);
    // No further byte came in time: a lone ESC is the Escape key after all.
    void flushPending(std::vector<KeyEvent>& out);
    // True while an escape sequence or a UTF-8 character is incomplete.
    bool pending() const { return state_ != State::Ground; }
    // The query answers seen since the last call, in order.
    std::vector<TerminalReply> takeReplies();

  private:
    enum class State : std::uint8_t { Ground, Escape, Csi, Ss3, LinuxConsole, Utf8 };
    // A sequence longer than this is no key; it is read to its end and dropped.
    static constexpr std::size_t maxSequence = 64;

    void ground(unsigned char b, std::vector<KeyEvent>& out);
    void escape(unsigned char b, std::vector<KeyEvent>& out);
    void csi(unsigned char b, std::vector<KeyEvent>& out);
    void ss3(unsigned char b, std::vector<KeyEvent>& out);
    void utf8(unsigned char b, std::vector<KeyEvent>& out);
    void dispatchCsi(char final, std::vector<KeyEvent>& out);
    void collect(unsigned char b);
    void reset();

    State state_ = State::Ground;
    std::string params_;
    char marker_ = 0;  // '?', '>', '<' or '=' right after CSI
    bool intermediate_ = false;
    bool overflow_ = false;
    char32_t codePoint_ = 0;
    char32_t minimum_ = 0;
    int continuation_ = 0;
    std::vector<TerminalReply> replies_;
};

}  // namespace voxline::terminal
