// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the bytes of a Linux console keyboard in medium-raw mode into key events. A key code
// below 128 is one byte, with bit 7 set on release; a larger one is three bytes: 0 (or 0x80
// on release), then the code's high and low seven bits, each with bit 7 set. A press of a key
// that is already down is the keyboard's auto-repeat. Characters come from the console's own
// keymap, so that the user's layout holds. The kernel keeps no lock in this mode and the
// console's own lock state and LEDs stay as they were: Num Lock is kept here, starting off, for
// the keypad and the traps, and Caps Lock is the program's own, which its trap toggles. Pure
// logic; the front-end does the reading.
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console/console_keymap.hpp"
#include "platform/key_event.hpp"

namespace voxline::console {

class MediumRawDecoder {
  public:
    // The longest key code the three-byte form can carry, plus one.
    static constexpr int keyCodeLimit = 1 << 14;

    explicit MediumRawDecoder(const ConsoleKeymap& keymap) : keymap_(keymap) {}

    // Decodes bytes in any chunking; a three-byte code cut short waits for the rest.
    void feed(std::string_view bytes, std::vector<KeyEvent>& out);
    // True while a three-byte code is incomplete.
    bool pending() const { return state_ != State::Ground; }
    bool numLock() const { return numLock_; }
    // Forgets which keys are down, as after the keyboard was given back for a while.
    void forgetKeysDown();

  private:
    enum class State : std::uint8_t { Ground, High, Low };

    void key(int code, bool down, std::vector<KeyEvent>& out);
    void ground(unsigned char b, std::vector<KeyEvent>& out);
    std::uint8_t modifiers() const;

    ConsoleKeymap keymap_;
    State state_ = State::Ground;
    bool release_ = false;
    int high_ = 0;
    std::bitset<keyCodeLimit> down_;
    // The shift-state keys down now, by kind.
    int shiftsDown_ = 0, ctrlsDown_ = 0, altsDown_ = 0, altGrsDown_ = 0;
    bool numLock_ = false;
};

}  // namespace voxline::console
