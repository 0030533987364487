// SPDX-License-Identifier: GPL-3.0-or-later
// The medium-raw key decoder: bytes as the console's keyboard driver queues them, events out,
// with a small keymap whose keysyms are written as <linux/keyboard.h> defines them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/medium_raw_decoder.hpp"
#include "support/pty_process.hpp"  // PrintTo for key events

namespace voxline::console {
namespace {

// Key codes of <linux/input-event-codes.h>.
constexpr int keyQ = 16, keyE = 18, keyA = 30, keyEnter = 28, keyLeftShift = 42, keyRightShift = 54,
              keyLeftCtrl = 29, keyLeftAlt = 56, keyCapsLock = 58, keyF1 = 59, keyF10 = 68,
              keyNumLock = 69, keyKeypad1 = 79, keyRightAlt = 100, keyHome = 102, keyPause = 119,
              keyLong = 200, keyBackspace = 14;

// Each decoder in the tests gets a fresh copy of this map. A code that is not set here has no
// entry, which the last case of the table below relies on.
ConsoleKeymap keymap() {
    ConsoleKeymap m;
    // Fills the Plain and Shift tables together. A modifier key needs its keysym in both, because
    // Shift's own release is looked up while Shift is still down. The pair also supplies the two
    // texts of one event: 0x0b61 and 0x0b41 come out as ch("a", "A").
    auto both = [&](int code, std::uint16_t plain, std::uint16_t shifted) {
        m.set(KeymapTable::Plain, code, plain);
        m.set(KeymapTable::Shift, code, shifted);
    };
    both(keyA, 0x0b61, 0x0b41);               // KT_LETTER 'a', 'A'
    both(keyQ, 0x0b71, 0x0b51);               // 'q', 'Q'
    // The only AltGr entry, so Q is the key that shows which table was used: "@" while the right
    // Alt is down, "q" after it is let go.
    m.set(KeymapTable::AltGr, keyQ, 0x0040);  // '@' with AltGr
    // Such keysyms are the code point XOR 0xf000: 0xf0e9 gives 0x00e9. The expected text is the
    // code page 437 byte, 0x82 for the small letter and 0x90 for the capital.
    both(keyE, 0xf0e9, 0xf0c9);               // Unicode U+00E9 and U+00C9
    both(keyEnter, 0x0201, 0x0201);           // K_ENTER
    both(keyLeftShift, 0x0700, 0x0700);       // K_SHIFT
    // With the same keysym on both keys, only the key code can tell RightShift from LeftShift.
    both(keyRightShift, 0x0700, 0x0700);      // K_SHIFT on both keys, as most keymaps have it
    both(keyLeftCtrl, 0x0702, 0x0702);        // K_CTRL
    both(keyLeftAlt, 0x0703, 0x0703);         // K_ALT
    both(keyRightAlt, 0x0701, 0x0701);        // K_ALTGR
    both(keyCapsLock, 0x0207, 0x0207);        // K_CAPS
    both(keyNumLock, 0x0208, 0x0208);         // K_NUM
    both(keyF1, 0x0100, 0x010a);              // K_F1 (Shift: F11)
    // Function keys count up from 0x0100, so 0x0109 is nine past F1 and its scan code is 59 + 9 =
    // 68.
    both(keyF10, 0x0109, 0x0113);             // K_F10
    both(keyKeypad1, 0x0301, 0x0301);         // K_P1
    both(keyHome, 0x0114, 0x0114);            // K_FIND
    both(keyPause, 0x011d, 0x011d);           // K_PAUSE
    both(keyLong, 0x0b7a, 0x0b5a);            // 'z' on a code that needs three bytes
    both(keyBackspace, 0x007f, 0x007f);       // KT_LATIN 127, as the Linux keymaps give it
    return m;
}

// Valid for codes 1 to 127 only. Zero starts the three-byte form, and 200 (0xc8) would read as the
// release of key 72.
std::string down(int code) {
    return std::string(1, static_cast<char>(code));
}
// Bit 7 marks a release: key 30 (0x1e) goes up as 0x9e.
std::string up(int code) {
    return std::string(1, static_cast<char>(code | 0x80));
}

// The first text stays the unshifted one even with Shift held; Shift shows only in mods, as in
// ch("a", "A", press, shiftBit).
KeyEvent ch(const std::string& k, const std::string& shifted, KeyAction a = KeyAction::Press,
            std::uint8_t mods = 0) {
    KeyEvent e = KeyEvent::character(k, a, mods);
    e.shifted = shifted;
    return e;
}
// A key without a character is two bytes, NUL and then the scan code: ext(59) is 0x00 0x3b. The
// NUL is built by count because a "\0" literal would convert to an empty string.
KeyEvent ext(std::uint8_t scanCode, KeyAction a = KeyAction::Press, std::uint8_t mods = 0) {
    return KeyEvent::character(std::string(1, '\0') + static_cast<char>(scanCode), a, mods);
}
// The modifiers are those in force after the event: LeftShift carries shiftBit on its press and 0
// on its release, while NumLock, a toggle, still carries its bit on release.
KeyEvent sh(ShiftKey k, KeyAction a, std::uint8_t mods) {
    KeyEvent e = KeyEvent::shift(k, a);
    e.modifiers = mods;
    return e;
}

// Bits add up, so Ctrl with Alt is 6. AltGr and Caps Lock have no bit here, and their events
// expect 0.
constexpr std::uint8_t shiftBit = 1, altBit = 2, ctrlBit = 4, numLockBit = 8;
constexpr auto press = KeyAction::Press, repeat = KeyAction::Repeat, release = KeyAction::Release;

TEST(MediumRawDecoder, BytesInEventsOut) {
    struct Case {
        const char* name;
        // May contain NUL bytes, so the three-byte cases pass an explicit length to the string
        // constructor.
        std::string bytes;
        std::vector<KeyEvent> events;
    };
    // A three-byte code is 0x00 (press) or 0x80 (release), then the high and low seven bits, each
    // with bit 7 set: 0x81 0xc8 is 1 * 128 + 72 = 200. A byte with bit 7 clear cannot belong to
    // it, so 0x1e after 0x00 0x81 drops the unfinished code and counts as a press of A. 0x82 0x80
    // is 256, which the keymap lacks.
    const Case cases[] = {
        {"a letter down and up", down(keyA) + up(keyA), {ch("a", "A"), ch("a", "A", release)}},
        {"a held key repeats as presses of a key that is down",
         down(keyA) + down(keyA) + down(keyA) + up(keyA),
         {ch("a", "A"), ch("a", "A", repeat), ch("a", "A", repeat), ch("a", "A", release)}},
        {"a release never seen down", up(keyA), {ch("a", "A", release)}},
        {"Shift held over a letter",
         down(keyLeftShift) + down(keyA) + up(keyA) + up(keyLeftShift),
         {sh(ShiftKey::LeftShift, press, shiftBit), ch("a", "A", press, shiftBit),
          ch("a", "A", release, shiftBit), sh(ShiftKey::LeftShift, release, 0)}},
        {"a Shift held since before the start, let go: Shift works after it",
         up(keyLeftShift) + down(keyLeftShift) + down(keyA) + up(keyLeftShift) + down(keyA),
         {sh(ShiftKey::LeftShift, release, 0), sh(ShiftKey::LeftShift, press, shiftBit),
          ch("a", "A", press, shiftBit), sh(ShiftKey::LeftShift, release, 0),
          ch("a", "A", repeat)}},
        {"Ctrl and Alt held since before the start, let go: they work after it",
         up(keyLeftCtrl) + up(keyLeftAlt) + down(keyLeftCtrl) + down(keyLeftAlt) + down(keyA),
         {sh(ShiftKey::LeftCtrl, release, 0), sh(ShiftKey::LeftAlt, release, 0),
          sh(ShiftKey::LeftCtrl, press, ctrlBit), sh(ShiftKey::LeftAlt, press, ctrlBit | altBit),
          ch("a", "A", press, ctrlBit | altBit)}},
        {"the keymap's Backspace (127) is the BACKSPACE key",
         down(keyBackspace) + up(keyBackspace),
         {ch("\b", "\b"), ch("\b", "\b", release)}},
        {"the right Shift by its key code",
         down(keyRightShift) + up(keyRightShift),
         {sh(ShiftKey::RightShift, press, shiftBit), sh(ShiftKey::RightShift, release, 0)}},
        {"Ctrl, Alt and Caps Lock",
         down(keyLeftCtrl) + up(keyLeftCtrl) + down(keyLeftAlt) + up(keyLeftAlt) +
             down(keyCapsLock) + up(keyCapsLock),
         {sh(ShiftKey::LeftCtrl, press, ctrlBit), sh(ShiftKey::LeftCtrl, release, 0),
          sh(ShiftKey::LeftAlt, press, altBit), sh(ShiftKey::LeftAlt, release, 0),
          sh(ShiftKey::CapsLock, press, 0), sh(ShiftKey::CapsLock, release, 0)}},
        {"F1, F10, Enter and Find as the PC's keys",
         down(keyF1) + down(keyF10) + down(keyEnter) + down(keyHome),
         {ext(59), ext(68), ch("\r", "\r"), ext(71)}},
        {"Pause, the stop key, as its own scan code", down(keyPause), {ext(69)}},
        {"AltGr picks the AltGr table, and its own key is the right Alt",
         down(keyRightAlt) + down(keyQ) + up(keyRightAlt) + down(keyQ),
         {sh(ShiftKey::RightAlt, press, 0), ch("@", "@"), sh(ShiftKey::RightAlt, release, 0),
          ch("q", "Q", repeat)}},
        {"a Unicode keysym in code page 437", down(keyE), {ch("\x82", "\x90")}},
        {"the keypad without Num Lock, then with it",
         down(keyKeypad1) + up(keyKeypad1) + down(keyNumLock) + up(keyNumLock) + down(keyKeypad1),
         {ext(79), ext(79, release), sh(ShiftKey::NumLock, press, numLockBit),
          sh(ShiftKey::NumLock, release, numLockBit), ch("1", "1", press, numLockBit)}},
        {"a code of three bytes",
         std::string("\x00\x81\xc8\x80\x81\xc8", 6),
         {ch("z", "Z"), ch("z", "Z", release)}},
        {"a three-byte code cut short by a plain byte",
         std::string("\x00\x81", 2) + down(keyA),
         {ch("a", "A")}},
        {"a key code with no keymap entry gives nothing", std::string("\x00\x82\x80", 3), {}},
    };
    for (const Case& c : cases) {
        // A new decoder for each case, since keys left down and Num Lock left on would otherwise
        // change the next case's events.
        MediumRawDecoder whole(keymap());
        std::vector<KeyEvent> out;
        whole.feed(c.bytes, out);
        EXPECT_EQ(out, c.events) << c.name;
        // Byte by byte, the same.
        MediumRawDecoder split(keymap());
        std::vector<KeyEvent> bytewise;
        // The decoder has to carry an unfinished three-byte code from one call to the next. Events
        // are added to the vector, so the whole list can be compared at the end.
        for (char b : c.bytes) split.feed(std::string_view(&b, 1), bytewise);
        EXPECT_EQ(bytewise, c.events) << c.name << ", byte by byte";
    }
}

TEST(MediumRawDecoder, KeysHeldWhileTheKeyboardWasElsewhereAreForgotten) {
    MediumRawDecoder d(keymap());
    std::vector<KeyEvent> out;
    // Neither key is released, so the decoder still counts both as down.
    d.feed(down(keyLeftShift) + down(keyA), out);
    d.forgetKeysDown();
    out.clear();
    d.feed(down(keyA), out);
    // Without the forgetting, this would be a repeat with shiftBit set; a plain press shows that
    // both the held A and the held Shift are gone.
    EXPECT_EQ(out, std::vector<KeyEvent>{ch("a", "A")});
}

}  // namespace
}  // namespace voxline::console
