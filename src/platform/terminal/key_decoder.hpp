// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the bytes a terminal sends into key events: plain characters, the escape sequences of
// the extended keys, the kitty keyboard protocol and UTF-8 text. Pure logic; the front-end does
// the reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_event.hpp"
#include "platform/terminal/terminal_reply.hpp"

namespace voxline::terminal {

class KeyDecoder {
  public:
    // How long the rest of a cut sequence is waited for, counted from the last byte that came.
    // A legacy terminal sends the Escape key as a lone ESC, so a lone ESC waits only briefly:
    // long enough for a sequence that a network cut after its first byte, short enough that
    // the Escape key does not feel late. Once "ESC [" or "ESC O" is in, or when the terminal
    // speaks the kitty protocol (which sends Escape as "CSI 27 u", so that an ESC byte can only
    // start a sequence), the rest is waited for long enough to ride out a lost network packet
    // and its resending.
    static constexpr int loneEscapeWaitMs = 100;
    static constexpr int sequenceWaitMs = 2000;
    // Query answers kept until they are taken; more are dropped.
    static constexpr std::size_t maxReplies = 16;

    // Decodes bytes in any chunking; a sequence cut short waits for the rest.
    void feed(std::string_view bytes, std::vector<KeyEvent>& out);
    // The same, noting when the bytes came for the wait of a cut sequence.
    void feed(std::string_view bytes, std::int64_t nowMs, std::vector<KeyEvent>& out);
    // No further byte came in time: a lone ESC is the Escape key after all.
    void flushPending(std::vector<KeyEvent>& out);
    // Flushes a cut sequence whose wait is over at nowMs.
    void flushIfDue(std::int64_t nowMs, std::vector<KeyEvent>& out);
    // True while an escape sequence or a UTF-8 character is incomplete.
    bool pending() const { return state_ != State::Ground; }
    // When the wait for the rest of a pending sequence ends; nothing when none is pending.
    std::optional<std::int64_t> deadline() const;
    // The terminal sends every key as a sequence of its own: an ESC byte never stands alone.
    void setKittyKeyboard(bool on) { kitty_ = on; }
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
    bool kitty_ = false;
    std::int64_t lastInputMs_ = 0;
    std::vector<TerminalReply> replies_;
};

}  // namespace voxline::terminal
