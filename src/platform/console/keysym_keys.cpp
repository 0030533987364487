// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/keysym_keys.hpp"

#include <linux/keyboard.h>

#include <array>

#include "platform/cp437.hpp"

namespace voxline::console {

namespace {

// Function keys by keysym value: F1 to F12, then the editing block (Find, Insert, Remove,
// Select, Prior, Next) and Pause.
struct FnRow {
    std::uint8_t value;
    std::uint8_t scan;
};
constexpr FnRow fnKeys[] = {
    {0, scan::F1},   {1, scan::F2},      {2, scan::F3},        {3, scan::F4},     {4, scan::F5},
    {5, scan::F6},   {6, scan::F7},      {7, scan::F8},        {8, scan::F9},     {9, scan::F10},
    {10, scan::F11}, {11, scan::F12},    {20, scan::Home},     {21, scan::Ins},   {22, scan::Del},
    {23, scan::End}, {24, scan::PageUp}, {25, scan::PageDown}, {29, scan::Pause},
};

// The cursor keys by keysym value: Down, Left, Right, Up.
constexpr std::uint8_t cursorKeys[] = {scan::Down, scan::Left, scan::Right, scan::Up};

// The keypad by keysym value: the character with Num Lock on, the extended key (0: none, or
// the same character) with it off.
struct PadRow {
    char withNumLock;
    std::uint8_t withoutNumLock;
};
constexpr PadRow padKeys[] = {
    {'0', scan::Ins},   {'1', scan::End},
    {'2', scan::Down},  {'3', scan::PageDown},
    {'4', scan::Left},  {'5', 0},
    {'6', scan::Right}, {'7', scan::Home},
    {'8', scan::Up},    {'9', scan::PageUp},
    {'+', 0},           {'-', 0},
    {'*', 0},           {'/', 0},
    {'\r', 0},          {',', 0},
    {'.', scan::Del},   {0, 0},
    {'(', 0},           {')', 0},
};

std::string character(char32_t cp) {
    switch (cp) {
        case '\r':
        case '\n':
            return keys::Enter;
        case '\b':
        case 0x7f:  // the Backspace key of the Linux keymaps
            return keys::Backspace;
        case '\t':
            return keys::Tab;
        case 0x1b:
            return keys::Esc;
        default:
            break;
    }
    if (cp < 0x20) return "";  // the control characters of the Ctrl tables
    if (cp < 0x7f) return std::string(1, static_cast<char>(cp));
    if (auto c = terminal::Cp437::fromCodePoint(cp)) return std::string(1, static_cast<char>(*c));
    return "";
}

}  // namespace

std::string keyOfKeysym(std::uint16_t keysym, bool numLock) {
    const int type = KTYP(keysym);
    const int value = KVAL(keysym);
    // Past the last keysym type: a Unicode keysym.
    if (type > KT_BRL) return character(static_cast<char32_t>(keysym ^ 0xf000));
    switch (type) {
        case KT_LATIN:
        case KT_LETTER:
            // Latin-1 values are Unicode code points below 256.
            return character(static_cast<char32_t>(value));
        case KT_FN:
            for (const FnRow& r : fnKeys)
                if (r.value == value) return extendedKey(r.scan);
            return "";
        case KT_SPEC:
            return value == KVAL(K_ENTER) ? keys::Enter : "";
        case KT_CUR:
            if (value < static_cast<int>(std::size(cursorKeys)))
                return extendedKey(cursorKeys[value]);
            return "";
        case KT_PAD: {
            if (value >= static_cast<int>(std::size(padKeys))) return "";
            const PadRow& r = padKeys[value];
            if (r.withNumLock == 0) return "";
            if (!numLock && r.withoutNumLock != 0) return extendedKey(r.withoutNumLock);
            if (!numLock && value <= 9) return "";  // the 5 of the keypad without Num Lock
            return character(static_cast<unsigned char>(r.withNumLock));
        }
        default:
            return "";
    }
}

std::optional<ShiftKey> shiftKeyOfKeysym(std::uint16_t keysym, int keyCode) {
    // The key codes of the right-hand keys (<linux/input-event-codes.h>).
    constexpr int rightShiftCode = 54, rightCtrlCode = 97;
    switch (keysym) {
        case K_SHIFT:
            return keyCode == rightShiftCode ? ShiftKey::RightShift : ShiftKey::LeftShift;
        case K_SHIFTL:
            return ShiftKey::LeftShift;
        case K_SHIFTR:
            return ShiftKey::RightShift;
        case K_CTRL:
            return keyCode == rightCtrlCode ? ShiftKey::RightCtrl : ShiftKey::LeftCtrl;
        case K_CTRLL:
            return ShiftKey::LeftCtrl;
        case K_CTRLR:
            return ShiftKey::RightCtrl;
        case K_ALT:
            return ShiftKey::LeftAlt;
        case K_ALTGR:
            return ShiftKey::RightAlt;
        case K_CAPS:
            return ShiftKey::CapsLock;
        case K_NUM:
        case K_BARENUMLOCK:
            return ShiftKey::NumLock;
        default:
            return std::nullopt;
    }
}

bool isAltGr(std::uint16_t keysym) {
    return keysym == K_ALTGR;
}

}  // namespace voxline::console
