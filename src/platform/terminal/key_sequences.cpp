// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/key_sequences.hpp"

#include <vector>

#include "platform/cp437.hpp"

namespace voxline::terminal::keyseq {

namespace {

// Turns one complete keyboard sequence into a key event, or into nothing when the sequence names
// no known key. The CSI path splits the parameters into fields, then picks the key by the final
// byte: a 'u' goes on to the kitty lookup, while '~' and the letters go through scan code tables.
// The SS3 path shares the parser and the letter table. No state is kept between calls, so a caller
// must pass a whole sequence at once.
constexpr long absent = -1;
// Checked after each digit, so the next step reaches at most 100,000,009. That keeps the
// arithmetic within a 32-bit long and lets csiKey narrow fields to int without loss.
constexpr long tooLarge = 10'000'000;

// Parameter fields split at ';', each split at ':' into sub-parameters; empty ones are absent.
using Fields = std::vector<std::vector<long>>;

// "1;5:3" becomes {{1}, {5, 3}}, and ";5" becomes {{absent}, {5}}. An empty string still yields
// one field holding one absent value, so back() is valid from the first character on. One foreign
// character or an oversized number rejects the whole sequence.
std::optional<Fields> parseFields(std::string_view params) {
    Fields f(1, std::vector<long>(1, absent));
    for (char c : params) {
        if (c == ';') {
            f.emplace_back(1, absent);
        } else if (c == ':') {
            f.back().push_back(absent);
        } else if (c >= '0' && c <= '9') {
            long& v = f.back().back();
            // The first digit replaces the absent mark instead of being added to ten times -1.
            v = (v == absent ? 0 : v * 10) + (c - '0');
            if (v > tooLarge) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return f;
}

// A field that was not sent reads the same as one sent empty, so callers need not check how many
// came.
long fieldAt(const Fields& f, std::size_t field, std::size_t sub) {
    if (field >= f.size() || sub >= f[field].size()) return absent;
    return f[field][sub];
}

// Shift, Alt and Ctrl from a modifier field (value - 1 = bits); Super, Hyper, Meta and the
// lock bits say nothing about which key was meant.
std::uint8_t modifierBits(long field) {
    // Absent (-1) and 0 must stop here: subtracting 1 from them gives negative numbers, whose set
    // bits would pass the mask as held modifiers. A field of 6 gives 5, binary 101: Shift and
    // Ctrl.
    if (field <= 1) return 0;
    return static_cast<std::uint8_t>((field - 1) &
                                     (modifier::Shift | modifier::Alt | modifier::Ctrl));
}

// Sequences without an event type count as presses, which covers terminals that report no
// releases. A number outside 1 to 3 makes the caller drop the key.
std::optional<KeyAction> actionOf(long eventType) {
    switch (eventType) {
        case absent:
        case 1:
            return KeyAction::Press;
        case 2:
            return KeyAction::Repeat;
        case 3:
            return KeyAction::Release;
        default:
            return std::nullopt;
    }
}

// Takes the modifier and event fields as they were parsed, absent included, and applies the
// defaults for both.
std::optional<KeyEvent> keyWith(std::string key, long modField, long eventType) {
    auto action = actionOf(eventType);
    if (!action) return std::nullopt;
    return KeyEvent::character(std::move(key), *action, modifierBits(modField));
}

// The keys that end in a letter: arrows, Home, End and F1 to F4.
std::optional<std::uint8_t> letterKeyScan(char final) {
    switch (final) {
        case 'A':
            return scan::Up;
        case 'B':
            return scan::Down;
        case 'C':
            return scan::Right;
        case 'D':
            return scan::Left;
        case 'H':
            return scan::Home;
        case 'F':
            return scan::End;
        case 'P':
            return scan::F1;
        case 'Q':
            return scan::F2;
        case 'R':
            return scan::F3;
        case 'S':
            return scan::F4;
        default:
            return std::nullopt;
    }
}

// The keys that end in '~', by their number (xterm, rxvt and kitty numbers together).
std::optional<std::uint8_t> tildeKeyScan(long number) {
    // The numbering has gaps, such as 16 and 22; these and an absent number name no key.
    switch (number) {
        case 1:
        case 7:
            return scan::Home;
        case 2:
            return scan::Ins;
        case 3:
            return scan::Del;
        case 4:
        case 8:
            return scan::End;
        case 5:
            return scan::PageUp;
        case 6:
            return scan::PageDown;
        case 11:
            return scan::F1;
        case 12:
            return scan::F2;
        case 13:
            return scan::F3;
        case 14:
            return scan::F4;
        case 15:
            return scan::F5;
        case 17:
            return scan::F6;
        case 18:
            return scan::F7;
        case 19:
            return scan::F8;
        case 20:
            return scan::F9;
        case 21:
            return scan::F10;
        case 23:
            return scan::F11;
        case 24:
            return scan::F12;
        default:
            return std::nullopt;
    }
}

std::optional<ShiftKey> kittyShiftKey(long code) {
    switch (code) {
        case 57441:
            return ShiftKey::LeftShift;
        case 57447:
            return ShiftKey::RightShift;
        case 57442:
            return ShiftKey::LeftCtrl;
        case 57448:
            return ShiftKey::RightCtrl;
        case 57443:
            return ShiftKey::LeftAlt;
        case 57449:
            return ShiftKey::RightAlt;
        case 57358:
            return ShiftKey::CapsLock;
        case 57360:
            return ShiftKey::NumLock;
        default:
            return std::nullopt;
    }
}

// The keypad keys, 57399 (KP_0) to 57426 (KP_DELETE), as the keys they stand for.
std::optional<std::string> kittyKeypadKey(long code) {
    // The position in this string is the key code minus 57399, so the order matters: 57414 gives
    // index 15, the '\r' of the keypad's Enter. The 18 characters cover codes up to 57416, and the
    // switch takes over at 57417.
    static constexpr std::string_view chars = "0123456789./*-+\r=,";
    constexpr long first = 57399;
    if (code >= first && code < first + static_cast<long>(chars.size()))
        return std::string(1, chars[code - first]);
    switch (code) {
        case 57417:
            return extendedKey(scan::Left);
        case 57418:
            return extendedKey(scan::Right);
        case 57419:
            return extendedKey(scan::Up);
        case 57420:
            return extendedKey(scan::Down);
        case 57421:
            return extendedKey(scan::PageUp);
        case 57422:
            return extendedKey(scan::PageDown);
        case 57423:
            return extendedKey(scan::Home);
        case 57424:
            return extendedKey(scan::End);
        case 57425:
            return extendedKey(scan::Ins);
        case 57426:
            return extendedKey(scan::Del);
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<KeyEvent> kittyKey(long code, int modifierField, int eventType) {
    // Asked first because these codes also lie in the private use range tested further down, which
    // would turn them into events with an empty key.
    if (auto s = kittyShiftKey(code)) {
        auto action = actionOf(eventType);
        if (!action) return std::nullopt;
        return KeyEvent::shift(*s, *action);
    }
    // These codes need their own names before the plain character case below 128 takes them as
    // they are.
    switch (code) {
        case 13:
            return keyWith(keys::Enter, modifierField, eventType);
        case 27:
            return keyWith(keys::Esc, modifierField, eventType);
        case 8:
        case 127:
            return keyWith(keys::Backspace, modifierField, eventType);
        case 9:
            return keyWith(keys::Tab, modifierField, eventType);
        case 57362:  // PAUSE, the stop key
            return keyWith(extendedKey(scan::Pause), modifierField, eventType);
        default:
            break;
    }
    // Must also come before the private use test, since the keypad codes lie in that range.
    if (auto k = kittyKeypadKey(code)) return keyWith(*k, modifierField, eventType);
    if (code <= 0) return std::nullopt;
    if (code < 128)
        return keyWith(std::string(1, static_cast<char>(code)), modifierField, eventType);
    // Other functional keys (Super, F13, the media keys) live in the private use area. They
    // type nothing, but one pressed while a modifier is held makes that modifier a chord.
    if (code >= 0xE000 && code <= 0xF8FF) return keyWith("", modifierField, eventType);
    // A character without a CP437 equivalent gives no event.
    if (auto c = Cp437::fromCodePoint(static_cast<char32_t>(code)))
        return keyWith(std::string(1, static_cast<char>(*c)), modifierField, eventType);
    return std::nullopt;
}

std::optional<KeyEvent> csiKey(std::string_view params, char final) {
    auto f = parseFields(params);
    if (!f) return std::nullopt;
    // "97;5:3" reads as key 97, modifier field 5 and event 3, a release. Further sub-parameters of
    // the first field are ignored.
    const long first = fieldAt(*f, 0, 0);
    const long mods = fieldAt(*f, 1, 0);
    const long event = fieldAt(*f, 1, 1);
    // Focus reports (mode 1004): the keyboard went to another window, or came back.
    if ((final == 'I' || final == 'O') && params.empty())
        return KeyEvent::focusChange(final == 'I');
    if (final == 'u') {
        if (first == absent) return std::nullopt;
        return kittyKey(first, static_cast<int>(mods), static_cast<int>(event));
    }
    // "3;5~" is Del with Ctrl held.
    if (final == '~') {
        auto s = tildeKeyScan(first);
        if (!s) return std::nullopt;
        return keyWith(extendedKey(*s), mods, event);
    }
    // Letter keys carry a key number of 1 when they carry modifiers, and nothing else.
    if (first != absent && first != 1) return std::nullopt;
    // Both "A" and "1;5A" get here: Up alone, and Up with Ctrl.
    auto s = letterKeyScan(final);
    if (!s) return std::nullopt;
    return keyWith(extendedKey(*s), mods, event);
}

std::optional<KeyEvent> ss3Key(std::string_view params, char final) {
    long mods = absent;
    if (!params.empty()) {
        auto f = parseFields(params);
        // Only a single field is accepted, and it holds the modifiers rather than a key number:
        // "5" before 'P' is F1 with Ctrl.
        if (!f || f->size() != 1) return std::nullopt;
        mods = fieldAt(*f, 0, 0);
    }
    if (auto s = letterKeyScan(final)) return keyWith(extendedKey(*s), mods, absent);
    // The keypad in application mode.
    if (final == 'M') return keyWith(keys::Enter, mods, absent);
    if (final == 'X') return keyWith("=", mods, absent);
    // Indexed by the distance from 'j', one character for each letter up to 'y': 'p' is 6 places
    // on and gives '0'.
    static constexpr std::string_view keypad = "*+,-./0123456789";
    if (final >= 'j' && final <= 'y')
        return keyWith(std::string(1, keypad[final - 'j']), mods, absent);
    return std::nullopt;
}

std::optional<KeyEvent> linuxConsoleKey(char final) {
    // The scan code is computed from the letter, so others must be refused first. 'C' gives F1 +
    // 2, which relies on the scan codes of F1 to F5 being consecutive.
    if (final < 'A' || final > 'E') return std::nullopt;
    return KeyEvent::character(extendedKey(static_cast<std::uint8_t>(scan::F1 + (final - 'A'))));
}

}  // namespace voxline::terminal::keyseq
