// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/medium_raw_decoder.hpp"

#include "platform/console/keysym_keys.hpp"

namespace voxline::console {

// The state lives in members, so a code may be split between two calls. Key code 200, for example,
// comes as 0x00, 0x81, 0xC8: ground() sees the zero, High keeps 1, and Low makes 1 * 128 + 72.
void MediumRawDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Ground:
                ground(b, out);
                break;
            case State::High:
                if (!(b & 0x80)) {  // not a continuation: the long code was cut, b stands alone
                    state_ = State::Ground;
                    ground(b, out);
                    break;
                }
                high_ = b & 0x7f;
                state_ = State::Low;
                break;
            case State::Low:
                // Back to Ground before the byte is looked at, since ground() may itself start a
                // new three-byte code and must have the last word on the state.
                state_ = State::Ground;
                if (!(b & 0x80)) {
                    ground(b, out);
                    break;
                }
                key((high_ << 7) | (b & 0x7f), !release_, out);
                break;
        }
    }
}

void MediumRawDecoder::ground(unsigned char b, std::vector<KeyEvent>& out) {
    const int code = b & 0x7f;
    const bool down = !(b & 0x80);
    if (code == 0) {  // the start of a three-byte code
        // Only the first byte tells press from release, as bit 7 is set on both bytes that follow;
        // so it is kept until the code is complete.
        release_ = !down;
        state_ = State::High;
        return;
    }
    key(code, down, out);
}

// Num Lock is left as it is, being a lock and not a key held down. A key still held afterwards
// counts as a new press when its next byte comes, and a half-read code is dropped.
void MediumRawDecoder::forgetKeysDown() {
    down_.reset();
    shiftsDown_ = ctrlsDown_ = altsDown_ = altGrsDown_ = 0;
    state_ = State::Ground;
}

// AltGr sets no bit here: it acts through the choice of keymap tables in key().
std::uint8_t MediumRawDecoder::modifiers() const {
    std::uint8_t m = 0;
    if (shiftsDown_ > 0) m |= modifier::Shift;
    if (ctrlsDown_ > 0) m |= modifier::Ctrl;
    if (altsDown_ > 0) m |= modifier::Alt;
    if (numLock_) m |= modifier::NumLock;
    return m;
}

void MediumRawDecoder::key(int code, bool down, std::vector<KeyEvent>& out) {
    // The code is at most 127 * 128 + 127 = 16383, which is within down_.
    const bool wasDown = down_[static_cast<std::size_t>(code)];
    down_[static_cast<std::size_t>(code)] = down;
    const KeyAction action = !down     ? KeyAction::Release
                             : wasDown ? KeyAction::Repeat
                                       : KeyAction::Press;
    if (code >= ConsoleKeymap::keyCodes) return;  // no keymap entry: no key of this program
    // Shift-state keys are looked up in the plain table whatever else is held, so that a key's
    // press and release move the same count.
    const std::uint16_t plain = keymap_.at(KeymapTable::Plain, code);

    if (const auto shiftKey = shiftKeyOfKeysym(plain, code)) {
        // A release of a key that was never seen down (held when the program started) changes
        // no count.
        const int change = action == KeyAction::Press                  ? 1
                           : (action == KeyAction::Release && wasDown) ? -1
                                                                       : 0;
        switch (*shiftKey) {
            case ShiftKey::LeftShift:
            case ShiftKey::RightShift:
                shiftsDown_ += change;
                break;
            case ShiftKey::LeftCtrl:
            case ShiftKey::RightCtrl:
                ctrlsDown_ += change;
                break;
            case ShiftKey::LeftAlt:
                altsDown_ += change;
                break;
            case ShiftKey::RightAlt:
                if (isAltGr(plain)) {
                    altGrsDown_ += change;
                } else {
                    altsDown_ += change;
                }
                break;
            case ShiftKey::NumLock:
                // Only the first press toggles; auto-repeat of a held key would flip the lock back
                // and forth.
                if (action == KeyAction::Press) numLock_ = !numLock_;
                break;
            case ShiftKey::CapsLock:
                break;
        }
        KeyEvent e = KeyEvent::shift(*shiftKey, action);
        // Taken after the counts have changed, so a Shift press already carries the Shift bit and
        // the release of the last Shift key no longer does.
        e.modifiers = modifiers();
        out.push_back(e);
        return;
    }

    // With AltGr down the AltGr tables give the characters, where they have one.
    const bool altGr = altGrsDown_ > 0;
    std::string k = altGr ? keyOfKeysym(keymap_.at(KeymapTable::AltGr, code), numLock_) : "";
    std::string shifted =
        altGr ? keyOfKeysym(keymap_.at(KeymapTable::AltGrShift, code), numLock_) : "";
    // Both forms are replaced together, so that a plain character is never paired with an AltGr
    // Shift form.
    if (k.empty()) {
        k = keyOfKeysym(plain, numLock_);
        shifted = keyOfKeysym(keymap_.at(KeymapTable::Shift, code), numLock_);
    }
    // A key without a meaning here gives no event, though down_ has recorded it.
    if (k.empty()) return;
    KeyEvent e = KeyEvent::character(std::move(k), action, modifiers());
    // A character key's Shift form comes from the keymap too; an extended key has none.
    if (e.key.size() == 1) e.shifted = shifted.size() == 1 ? shifted : e.key;
    out.push_back(std::move(e));
}

}  // namespace voxline::console
