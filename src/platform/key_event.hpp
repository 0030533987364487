// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One keyboard event as a front-end reports it, and the key texts the screens compare with.
#include <cstdint>
#include <string>

namespace voxline {

// Extended keys read as two characters: code 0, then the PC scan code.
namespace scan {
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66,
                       F9 = 67, F10 = 68, Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77,
                       End = 79, Down = 80, PageDown = 81, Ins = 82, Del = 83, F11 = 133, F12 = 134;
// Pause has no code of the PC's keyboard routines, which keep it to themselves; it reads as the
// key's own scan code.
constexpr std::uint8_t Pause = 69;
}  // namespace scan

inline std::string extendedKey(std::uint8_t scanCode) {
    return std::string(1, '\0') + static_cast<char>(scanCode);
}

namespace keys {
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Tab = "\t";
inline const std::string Space = " ";
}  // namespace keys

enum class KeyAction : std::uint8_t { Press, Repeat, Release };

// The shift-state keys, which a front-end that can see them reports as events of their own.
enum class ShiftKey : std::uint8_t {
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    CapsLock,
    NumLock
};

namespace modifier {
constexpr std::uint8_t Shift = 1, Alt = 2, Ctrl = 4;
// The program's own Num Lock is on: only a front-end that keeps the locks itself (the Linux
// console) sets it, and with it on no trap fires.
constexpr std::uint8_t NumLock = 8;
}  // namespace modifier

struct KeyEvent {
    bool isShiftKey = false;
    ShiftKey shiftKey = ShiftKey::LeftShift;
    // For other keys: the key as the terminal reported it, one character or code 0 and a scan
    // code. A terminal that reports modifiers gives the unshifted key and the modifier bits; one
    // that does not gives the character it already shifted, with no bits.
    std::string key;
    // What the key gives with Shift in the user's layout, when the front-end knows it; empty:
    // the US keyboard's shifted character.
    std::string shifted;
    KeyAction action = KeyAction::Press;
    std::uint8_t modifiers = 0;
    // The keyboard went to another window or came back: keys held meanwhile are unknown.
    bool isFocusChange = false;
    bool focusGained = false;

    static KeyEvent character(std::string k, KeyAction a = KeyAction::Press,
                              std::uint8_t mods = 0) {
        KeyEvent e;
        e.key = std::move(k);
        e.action = a;
        e.modifiers = mods;
        return e;
    }
    static KeyEvent shift(ShiftKey s, KeyAction a) {
        KeyEvent e;
        e.isShiftKey = true;
        e.shiftKey = s;
        e.action = a;
        return e;
    }
    static KeyEvent focusChange(bool gained) {
        KeyEvent e;
        e.isFocusChange = true;
        e.focusGained = gained;
        return e;
    }
    bool operator==(const KeyEvent&) const = default;
};

}  // namespace voxline
