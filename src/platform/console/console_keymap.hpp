// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The console's keymap: the keysym of every key code in the four tables the key decoder uses,
// as the KDGKBENT ioctl reads them. A keysym is a type in its high byte and a value in its low
// byte (<linux/keyboard.h>); a Unicode keysym is the code point with 0xF000 flipped in.
#include <array>
#include <cstdint>

namespace voxline::console {

enum class KeymapTable : std::uint8_t { Plain = 0, Shift = 1, AltGr = 2, AltGrShift = 3 };

struct ConsoleKeymap {
    // The keymap's key codes (NR_KEYS); longer codes have no entry.
    static constexpr int keyCodes = 256;
    static constexpr int tables = 4;

    std::array<std::array<std::uint16_t, keyCodes>, tables> keysyms{};

    std::uint16_t at(KeymapTable t, int keyCode) const {
        return keysyms[static_cast<int>(t)][static_cast<std::size_t>(keyCode)];
    }
    void set(KeymapTable t, int keyCode, std::uint16_t keysym) {
        keysyms[static_cast<int>(t)][static_cast<std::size_t>(keyCode)] = keysym;
    }
};

}  // namespace voxline::console
