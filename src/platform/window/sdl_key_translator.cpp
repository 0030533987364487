// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/sdl_key_translator.hpp"

#include <optional>

#include "platform/cp437.hpp"

namespace voxline::window {

namespace {

// Turns SDL key and text events into key events, holding a typing key back until its character is
// known. Shift-state keys and fixed keys are found in the tables and sent at once. Another key
// press is parked in pending_, and the text event after it, the next key event or finishBatch
// settles it. What a press gave is kept in pressed_ under its scancode, so that the release can
// name the same key. The caller ends each batch with finishBatch, or a parked press without text
// waits for the next key event.
struct ShiftKeyRow {
    SDL_Scancode scancode;
    ShiftKey key;
};
constexpr ShiftKeyRow shiftKeys[] = {
    {SDL_SCANCODE_LSHIFT, ShiftKey::LeftShift},  {SDL_SCANCODE_RSHIFT, ShiftKey::RightShift},
    {SDL_SCANCODE_LCTRL, ShiftKey::LeftCtrl},    {SDL_SCANCODE_RCTRL, ShiftKey::RightCtrl},
    {SDL_SCANCODE_LALT, ShiftKey::LeftAlt},      {SDL_SCANCODE_RALT, ShiftKey::RightAlt},
    {SDL_SCANCODE_CAPSLOCK, ShiftKey::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, ShiftKey::NumLock},
};

struct ExtendedRow {
    SDL_Scancode scancode;
    std::uint8_t scan;
    bool keypad;  // a keypad key: extended only while Num Lock is off
};
// F11 has no row: WindowFrontEnd keeps it for full screen and does not pass it on.
constexpr ExtendedRow extendedKeys[] = {
    {SDL_SCANCODE_F1, scan::F1, false},
    {SDL_SCANCODE_F2, scan::F2, false},
    {SDL_SCANCODE_F3, scan::F3, false},
    {SDL_SCANCODE_F4, scan::F4, false},
    {SDL_SCANCODE_F5, scan::F5, false},
    {SDL_SCANCODE_F6, scan::F6, false},
    {SDL_SCANCODE_F7, scan::F7, false},
    {SDL_SCANCODE_F8, scan::F8, false},
    {SDL_SCANCODE_F9, scan::F9, false},
    {SDL_SCANCODE_F10, scan::F10, false},
    {SDL_SCANCODE_F12, scan::F12, false},
    {SDL_SCANCODE_HOME, scan::Home, false},
    {SDL_SCANCODE_UP, scan::Up, false},
    {SDL_SCANCODE_PAGEUP, scan::PageUp, false},
    {SDL_SCANCODE_LEFT, scan::Left, false},
    {SDL_SCANCODE_RIGHT, scan::Right, false},
    {SDL_SCANCODE_END, scan::End, false},
    {SDL_SCANCODE_DOWN, scan::Down, false},
    {SDL_SCANCODE_PAGEDOWN, scan::PageDown, false},
    {SDL_SCANCODE_INSERT, scan::Ins, false},
    {SDL_SCANCODE_DELETE, scan::Del, false},
    {SDL_SCANCODE_PAUSE, scan::Pause, false},
    {SDL_SCANCODE_KP_7, scan::Home, true},
    {SDL_SCANCODE_KP_8, scan::Up, true},
    {SDL_SCANCODE_KP_9, scan::PageUp, true},
    {SDL_SCANCODE_KP_4, scan::Left, true},
    {SDL_SCANCODE_KP_6, scan::Right, true},
    {SDL_SCANCODE_KP_1, scan::End, true},
    {SDL_SCANCODE_KP_2, scan::Down, true},
    {SDL_SCANCODE_KP_3, scan::PageDown, true},
    {SDL_SCANCODE_KP_0, scan::Ins, true},
    {SDL_SCANCODE_KP_PERIOD, scan::Del, true},
};

struct ControlRow {
    SDL_Scancode scancode;
    const std::string* key;
};
// Holds addresses, not copies, so the strings are read only at a lookup and need not be built
// before this table.
const ControlRow controlKeys[] = {
    {SDL_SCANCODE_RETURN, &keys::Enter},        {SDL_SCANCODE_KP_ENTER, &keys::Enter},
    {SDL_SCANCODE_RETURN2, &keys::Enter},       {SDL_SCANCODE_ESCAPE, &keys::Esc},
    {SDL_SCANCODE_BACKSPACE, &keys::Backspace}, {SDL_SCANCODE_TAB, &keys::Tab},
};

std::optional<ShiftKey> shiftKeyOf(SDL_Scancode sc) {
    for (const auto& row : shiftKeys)
        if (row.scancode == sc) return row.key;
    return std::nullopt;
}

std::optional<std::string> fixedKeyOf(const SDL_KeyboardEvent& k) {
    for (const auto& row : extendedKeys) {
        if (row.scancode != k.keysym.scancode) continue;
        // With Num Lock on, the key is left to its text event: keypad 7 is parked by keyDown and
        // typed as a digit, while with Num Lock off it gives scan::Home here.
        if (row.keypad && (k.keysym.mod & KMOD_NUM)) return std::nullopt;
        return extendedKey(row.scan);
    }
    for (const auto& row : controlKeys)
        if (row.scancode == k.keysym.scancode) return *row.key;
    return std::nullopt;
}

bool isLetter(SDL_Keycode sym) {
    // The range also lets text() subtract 32 from the code to get the capital.
    return sym >= 'a' && sym <= 'z';
}

std::vector<char32_t> decodeUtf8(const char* s) {
    std::vector<char32_t> out;
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    // SDL's text event holds at most 32 bytes.
    for (int i = 0; i < SDL_TEXTINPUTEVENT_TEXT_SIZE && p[i];) {
        const unsigned char c = p[i];
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character, which is skipped. For E2 82 AC, more is 2, the mask 0x3F >> 2 keeps
        // 0x2 of the lead, and the two rounds below give 0x82 and then 0x20AC.
        int more = c < 0x80             ? 0
                   : (c & 0xE0) == 0xC0 ? 1
                   : (c & 0xF0) == 0xE0 ? 2
                   : (c & 0xF8) == 0xF0 ? 3
                                        : -1;
        if (more < 0) {
            ++i;
            continue;
        }
        char32_t cp = more == 0 ? c : c & (0x3F >> more);
        int j = 1;
        for (; j <= more && i + j < SDL_TEXTINPUTEVENT_TEXT_SIZE; ++j) {
            if ((p[i + j] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (p[i + j] & 0x3F);
        }
        // A sequence cut short is dropped. The byte that broke it is not consumed, so it is read
        // next as a possible lead; j is at least 1, so the loop always advances.
        if (j == more + 1) out.push_back(cp);
        i += j;
    }
    return out;
}

}  // namespace

std::uint8_t modifierBits(std::uint16_t m) {
    std::uint8_t bits = 0;
    if (m & KMOD_SHIFT) bits |= modifier::Shift;
    if (m & KMOD_CTRL) bits |= modifier::Ctrl;
    if (m & KMOD_ALT) bits |= modifier::Alt;
    return bits;
}

void SdlKeyTranslator::emit(std::vector<KeyEvent>& out, SDL_Scancode sc, std::string key,
                            bool repeat, std::uint8_t mods) {
    // Copied before the string is moved into the event below. A repeat overwrites the entry, so
    // the release names what the key gave last.
    pressed_[sc] = key;
    out.push_back(
        KeyEvent::character(std::move(key), repeat ? KeyAction::Repeat : KeyAction::Press, mods));
}

void SdlKeyTranslator::take(const SDL_Event& e, std::vector<KeyEvent>& out) {
    if (e.type == SDL_TEXTINPUT) {
        text(e.text.text, out);
        return;
    }
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    // Must come before the new key is handled: a second key down would overwrite pending_, and a
    // quick release would go out ahead of its own press.
    finishBatch(out);  // the text of the key before, if any, came already
    if (e.type == SDL_KEYDOWN)
        keyDown(e.key, out);
    else
        keyUp(e.key, out);
}

void SdlKeyTranslator::keyDown(const SDL_KeyboardEvent& k, std::vector<KeyEvent>& out) {
    const SDL_Scancode sc = k.keysym.scancode;
    if (auto s = shiftKeyOf(sc)) {
        out.push_back(KeyEvent::shift(*s, k.repeat ? KeyAction::Repeat : KeyAction::Press));
        return;
    }
    if (auto fixed = fixedKeyOf(k)) {
        // Sent with no modifier bits, whatever is held; the shift-state keys are reported by
        // events of their own.
        emit(out, sc, std::move(*fixed), k.repeat != 0, 0);
        return;
    }
    // A typing key: its text event, when it has one, follows at once.
    pending_ = Pending{sc, k.keysym.sym, k.keysym.mod, k.repeat != 0, true};
}

void SdlKeyTranslator::keyUp(const SDL_KeyboardEvent& k, std::vector<KeyEvent>& out) {
    const SDL_Scancode sc = k.keysym.scancode;
    if (auto s = shiftKeyOf(sc)) {
        out.push_back(KeyEvent::shift(*s, KeyAction::Release));
        return;
    }
    std::string key;
    // A key without an entry, such as one held across reset(), is still released, but with an
    // empty name.
    if (auto it = pressed_.find(sc); it != pressed_.end()) {
        key = std::move(it->second);
        pressed_.erase(it);
    }
    out.push_back(KeyEvent::character(std::move(key), KeyAction::Release));
}

void SdlKeyTranslator::text(const char* utf8, std::vector<KeyEvent>& out) {
    const std::vector<char32_t> cps = decodeUtf8(utf8);
    // Only text of exactly one character is tied to the parked key. Longer text falls through to
    // the loop at the end, where each character gets its own press and release and nothing is
    // stored in pressed_.
    if (pending_.active && pending_.scancode != SDL_SCANCODE_UNKNOWN) {
        const Pending p = pending_;
        pending_.active = false;
        // The case is dropped and the modifier bits carry the Shift instead: Shift with A has sym
        // 97 and text 65, which is 97 - 32, so "a" goes out with the Shift bit. A letter key that
        // types something else on this layout goes on to the next test.
        if (isLetter(p.sym) && cps.size() == 1 &&
            (cps[0] == static_cast<char32_t>(p.sym) ||
             cps[0] == static_cast<char32_t>(p.sym - 32))) {
            emit(out, p.scancode, std::string(1, static_cast<char>(p.sym)), p.repeat,
                 modifierBits(p.mods));
            return;
        }
        // A character that code page 437 lacks sends no press and adds no entry to pressed_.
        if (cps.size() == 1) {
            // The layout's own character, shifted by the layout already.
            if (auto code = terminal::Cp437::fromCodePoint(cps[0]))
                emit(out, p.scancode, std::string(1, static_cast<char>(*code)), p.repeat, 0);
            return;
        }
    }
    pending_.active = false;
    // Text with no key of its own (an input method, a composed sequence): typed, and released
    // at once, so that nothing waits for a release that never comes.
    for (char32_t cp : cps) {
        const auto code = terminal::Cp437::fromCodePoint(cp);
        if (!code) continue;
        const std::string key(1, static_cast<char>(*code));
        out.push_back(KeyEvent::character(key, KeyAction::Press));
        out.push_back(KeyEvent::character(key, KeyAction::Release));
    }
}

void SdlKeyTranslator::finishBatch(std::vector<KeyEvent>& out) {
    if (!pending_.active) return;
    const Pending p = pending_;
    pending_.active = false;
    // No text came: Ctrl or Alt with a key, which the keyboard model interprets.
    const std::uint8_t bits = modifierBits(p.mods);
    // Ctrl with C has sym 99 and goes out as "c" with the Ctrl bit. The range check keeps SDL's
    // large codes for keys without a character from being cut down to an unrelated char.
    if ((bits & (modifier::Ctrl | modifier::Alt)) && p.sym >= 32 && p.sym < 127)
        emit(out, p.scancode, std::string(1, static_cast<char>(p.sym)), p.repeat, bits);
    else  // a key that types nothing here (Super, a media key): a modifier held is a chord
        emit(out, p.scancode, "", p.repeat, bits);
}

// Sends nothing: a parked press is discarded, and keys still held get no release event from here.
void SdlKeyTranslator::reset() {
    pending_.active = false;
    pressed_.clear();
}

}  // namespace voxline::window
