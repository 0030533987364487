// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace voxline {

namespace {
constexpr int shiftIndex(ShiftKey k) {
    return static_cast<int>(k);
}
}  // namespace

char shiftedCharacter(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    switch (c) {
        case '1':
            return '!';
        case '2':
            return '@';
        case '3':
            return '#';
        case '4':
            return '$';
        case '5':
            return '%';
        case '6':
            return '^';
        case '7':
            return '&';
        case '8':
            return '*';
        case '9':
            return '(';
        case '0':
            return ')';
        case '-':
            return '_';
        case '=':
            return '+';
        case '[':
            return '{';
        case ']':
            return '}';
        case '\\':
            return '|';
        case ';':
            return ':';
        case '\'':
            return '"';
        case ',':
            return '<';
        case '.':
            return '>';
        case '/':
            return '?';
        case '`':
            return '~';
        default:
            return c;
    }
}

Keyboard::Keyboard(KeySource& source, Clock& clock) : source_(source), clock_(clock) {}

void Keyboard::pump(int timeoutMs) {
    scratch_.clear();
    source_.waitEvents(scratch_, timeoutMs);
    for (const KeyEvent& e : scratch_) accept(e);
}

bool Keyboard::otherShiftKeyHeld(ShiftKey except) const {
    for (ShiftKey k : {ShiftKey::LeftShift, ShiftKey::RightShift, ShiftKey::LeftCtrl,
                       ShiftKey::RightCtrl, ShiftKey::LeftAlt, ShiftKey::RightAlt}) {
        if (k != except && held_[shiftIndex(k)]) return true;
    }
    return false;
}

namespace {
std::optional<Trap> trapOf(ShiftKey k) {
    switch (k) {
        case ShiftKey::LeftShift:
            return Trap::LeftShift;
        case ShiftKey::RightShift:
            return Trap::RightShift;
        case ShiftKey::LeftCtrl:
        case ShiftKey::RightCtrl:
            return Trap::Ctrl;
        case ShiftKey::LeftAlt:
        case ShiftKey::RightAlt:
            return Trap::Alt;
        case ShiftKey::CapsLock:
            return Trap::CapsLock;
        case ShiftKey::NumLock:
            break;
    }
    return std::nullopt;
}
}  // namespace

bool Keyboard::fire(Trap trap) {
    const TrapState& t = traps_[index(trap)];
    if (!t.on || t.handler == TrapHandler::None) return false;
    if (trapQueue_.size() >= maxQueuedTraps) {
        dropped();
        return false;
    }
    trapQueue_.push_back({++seq_, TrapEvent{trap, t.handler}});
    return true;
}

void Keyboard::forgetHeldKeys() {
    held_.fill(false);
    consumed_.fill(false);
    tapping_.fill(false);
}

void Keyboard::acceptShiftKey(const KeyEvent& e) {
    const int i = shiftIndex(e.shiftKey);
    const std::optional<Trap> trap = trapOf(e.shiftKey);
    if (e.action == KeyAction::Release) {
        // Shift, Ctrl and Alt do their job when they are let go, and only when nothing else
        // went down meanwhile: pressed with another key they begin a shortcut of the desktop
        // (Alt+Tab, Ctrl+Alt+T), which is none of the program's business.
        const bool tapped = tapping_[i] && (e.modifiers & modifier::NumLock) == 0 &&
                            !otherShiftKeyHeld(e.shiftKey) && !source_.screenHidden();
        held_[i] = false;
        consumed_[i] = false;
        tapping_[i] = false;
        if (tapped && trap) fire(*trap);
        return;
    }
    if (e.action == KeyAction::Repeat) {
        if (!consumed_[i]) held_[i] = true;  // also a key whose press came before the program
        return;
    }
    // Another key went down: every modifier held now is part of a chord, not a tap.
    tapping_.fill(false);
    // A press is always a new press: a key still marked down lost its release (focus lost).
    held_[i] = false;
    consumed_[i] = false;
    // The console's Num Lock, which the program keeps itself there, stops every trap as on the
    // PC; a terminal's locks cannot be cleared, so they are not reported and do not count.
    const bool numLockOn = (e.modifiers & modifier::NumLock) != 0;
    // A hidden screen takes no trap: what it would open could not be seen.
    const bool alone = !numLockOn && !otherShiftKeyHeld(e.shiftKey) && !source_.screenHidden();
    if (e.shiftKey == ShiftKey::CapsLock) {
        // Caps Lock begins no shortcut: it fires as it goes down, and never acts as held.
        if (alone && trap && fire(*trap)) consumed_[i] = true;
        return;
    }
    held_[i] = true;
    tapping_[i] = alone && trap.has_value();
}

std::string Keyboard::translate(const KeyEvent& e) const {
    std::string k = e.key;
    if (k.size() != 1) return k;  // extended keys pass unchanged
    auto heldFree = [&](ShiftKey a, ShiftKey b) {
        // A modifier acts on keys unless every key of that kind that is down was consumed by a
        // trap. With none down that we know of, the terminal's own report counts.
        const bool held = held_[shiftIndex(a)] || held_[shiftIndex(b)];
        const bool consumed = consumed_[shiftIndex(a)] || consumed_[shiftIndex(b)];
        return held || !consumed;
    };
    if ((e.modifiers & modifier::Alt) && heldFree(ShiftKey::LeftAlt, ShiftKey::RightAlt))
        return "";  // Alt with a key has no meaning here
    if ((e.modifiers & modifier::Ctrl) && heldFree(ShiftKey::LeftCtrl, ShiftKey::RightCtrl)) {
        unsigned char c = static_cast<unsigned char>(k[0]);
        if (std::isalpha(c)) return std::string(1, static_cast<char>(std::toupper(c) & 0x1f));
        if (c == '[') return keys::Esc;
        return "";
    }
    if ((e.modifiers & modifier::Shift) && heldFree(ShiftKey::LeftShift, ShiftKey::RightShift))
        return e.shifted.empty() ? std::string(1, shiftedCharacter(k[0])) : e.shifted;
    return k;
}

void Keyboard::accept(const KeyEvent& e) {
    if (e.isFocusChange) {
        // The releases of keys held across the change went to another window.
        forgetHeldKeys();
        return;
    }
    if (e.isShiftKey) {
        acceptShiftKey(e);
        return;
    }
    if (e.action == KeyAction::Release) return;
    if (e.action == KeyAction::Press) tapping_.fill(false);  // a chord: no modifier was alone
    const bool repeat = e.action == KeyAction::Repeat;
    if (repeat && !typomatic_) return;
    std::string k = translate(e);
    if (k.empty()) return;
    if (source_.screenHidden() && k != extendedKey(scan::F10)) {
        if (!repeat && hiddenScreenBeep_) hiddenScreenBeep_->beep();
        return;
    }
    if (keys_.size() >= maxQueuedKeys) {
        dropped();
        return;
    }
    keys_.push_back({++seq_, std::move(k), repeat});
}

void Keyboard::dropped() {
    if (!overflowing_) overflowUnreported_ = true;
    overflowing_ = true;
}

void Keyboard::taken() {
    if (keys_.empty()) overflowing_ = false;  // the program has caught up
}

bool Keyboard::takeOverflow() {
    return std::exchange(overflowUnreported_, false);
}

std::string Keyboard::readKey() {
    if (keys_.empty()) pump(0);
    return popKey();
}

std::string Keyboard::takeQueuedKey() {
    if (keys_.size() > 1) pump(0);
    return popKey();
}

std::string Keyboard::popKey() {
    if (keys_.empty()) {
        taken();
        return "";
    }
    std::string k = std::move(keys_.front().key);
    keys_.pop_front();
    taken();
    return k;
}

std::string Keyboard::readKeyWaiting() {
    while (keys_.empty()) pump(-1);
    return readKey();
}

bool Keyboard::keyWaiting() {
    if (keys_.empty()) pump(0);
    return !keys_.empty();
}

bool Keyboard::keyQueued(const std::string& key) {
    takeAllWaiting();
    return std::any_of(keys_.begin(), keys_.end(),
                       [&key](const Queued& q) { return q.key == key; });
}

bool Keyboard::waitKeyOrTimeout(int ms) {
    const std::int64_t end = clock_.nowMs() + ms;
    while (keys_.empty()) {
        const std::int64_t left = end - clock_.nowMs();
        if (left <= 0) {
            pump(0);
            break;
        }
        pump(static_cast<int>(left));
    }
    return !keys_.empty();
}

void Keyboard::waitForKey() {
    while (keys_.empty()) pump(-1);
}

void Keyboard::waitForInput() {
    while (keys_.empty() && trapQueue_.empty()) pump(-1);
}

void Keyboard::setTypomatic(bool on) {
    typomatic_ = on;
}

void Keyboard::waitKeyRelease(bool typomaticOff) {
    setTypomatic(!typomaticOff);
    if (typomaticOff) std::erase_if(keys_, [](const Queued& q) { return q.repeat; });
}

void Keyboard::dropRepeats() {
    takeAllWaiting();
    std::erase_if(keys_, [](const Queued& q) { return q.repeat; });
    taken();
}

void Keyboard::takeAllWaiting() {
    // The source hands on one read at a time; a flood that never ends stops the loop too.
    for (int reads = 0; reads < maxReadsTaken; ++reads) {
        scratch_.clear();
        source_.waitEvents(scratch_, 0);
        if (scratch_.empty()) return;
        for (const KeyEvent& e : scratch_) accept(e);
    }
}

std::uint64_t Keyboard::keyMark() {
    takeAllWaiting();
    return seq_;
}

std::string Keyboard::readKeyWaitingAfter(std::uint64_t mark) {
    for (;;) {
        auto it = std::find_if(keys_.begin(), keys_.end(),
                               [mark](const Queued& q) { return q.seq > mark; });
        if (it != keys_.end()) {
            std::string k = std::move(it->key);
            keys_.erase(it);
            taken();
            return k;
        }
        // A queue full of older keys makes room for the new one: the oldest key gives way.
        if (keys_.size() >= maxQueuedKeys) {
            keys_.pop_front();
            dropped();
        }
        pump(-1);
    }
}

void Keyboard::dropTypedKeys() {
    takeAllWaiting();
    keys_.clear();
    taken();
}

void Keyboard::armTrap(Trap trap, TrapHandler handler, bool on) {
    traps_[index(trap)] = TrapState{handler, on};
}

void Keyboard::setTrapOn(Trap trap, bool on) {
    traps_[index(trap)].on = on;
}

std::optional<TrapEvent> Keyboard::takeTrap() {
    if (trapQueue_.empty()) pump(0);
    return takeQueuedTrap();
}

std::optional<TrapEvent> Keyboard::takeQueuedTrap() {
    if (trapQueue_.empty()) return std::nullopt;
    if (!keys_.empty() && keys_.front().seq < trapQueue_.front().seq) return std::nullopt;
    TrapEvent e = trapQueue_.front().event;
    trapQueue_.pop_front();
    return e;
}

void Keyboard::clearShiftState() {
    forgetHeldKeys();
    trapQueue_.clear();
}

}  // namespace voxline
