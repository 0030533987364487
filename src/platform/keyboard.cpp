#include "platform/keyboard.hpp"

#include <algorithm>
#include <cctype>

namespace voxline {

namespace {
constexpr int shiftIndex(ShiftKey k) {
    return static_cast<int>(k);
}

// A held key whose release the terminal never reported (focus lost) must not stop the
// program for good: after this long without any keyboard event the key counts as let go.
// Auto-repeat sends events far more often than this while a key is really held.
constexpr int releaseSilenceMs = 1500;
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

void Keyboard::acceptShiftKey(const KeyEvent& e) {
    const int i = shiftIndex(e.shiftKey);
    if (e.action == KeyAction::Release) {
        held_[i] = false;
        consumed_[i] = false;
        return;
    }
    if (e.action == KeyAction::Repeat || held_[i]) {
        held_[i] = true;
        return;
    }
    std::optional<Trap> trap;
    switch (e.shiftKey) {
        case ShiftKey::LeftShift:
            trap = Trap::LeftShift;
            break;
        case ShiftKey::RightShift:
            trap = Trap::RightShift;
            break;
        case ShiftKey::LeftCtrl:
        case ShiftKey::RightCtrl:
            trap = Trap::Ctrl;
            break;
        case ShiftKey::LeftAlt:
        case ShiftKey::RightAlt:
            trap = Trap::Alt;
            break;
        case ShiftKey::CapsLock:
            trap = Trap::CapsLock;
            break;
        case ShiftKey::NumLock:
            break;
    }
    held_[i] = true;
    if (!trap || otherShiftKeyHeld(e.shiftKey)) return;
    const TrapState& t = traps_[index(*trap)];
    if (!t.on || t.handler == TrapHandler::None) return;
    consumed_[i] = true;
    trapQueue_.push_back({++seq_, TrapEvent{*trap, t.handler}});
}

std::string Keyboard::translate(const KeyEvent& e) const {
    std::string k = e.key;
    if (k.size() != 1) return k;  // extended keys pass unchanged
    auto heldFree = [&](ShiftKey a, ShiftKey b) {
        // A modifier acts on keys unless every held key of that kind was consumed by a trap.
        bool anyHeld = held_[shiftIndex(a)] || held_[shiftIndex(b)];
        bool free = (held_[shiftIndex(a)] && !consumed_[shiftIndex(a)]) ||
                    (held_[shiftIndex(b)] && !consumed_[shiftIndex(b)]);
        return !anyHeld || free;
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
        return std::string(1, shiftedCharacter(k[0]));
    return k;
}

void Keyboard::accept(const KeyEvent& e) {
    lastWasRelease_ = (e.action == KeyAction::Release);
    if (e.isShiftKey) {
        acceptShiftKey(e);
        return;
    }
    if (e.action == KeyAction::Release) return;
    std::string k = translate(e);
    if (!k.empty()) keys_.push_back({++seq_, std::move(k), e.action == KeyAction::Repeat});
}

std::string Keyboard::readKey() {
    if (keys_.empty()) pump(0);
    if (keys_.empty()) return "";
    std::string k = std::move(keys_.front().key);
    keys_.pop_front();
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

void Keyboard::waitKeyRelease(bool typomaticOff) {
    if (!typomaticOff || !source_.reportsReleases()) return;
    pump(0);
    std::int64_t lastEvent = clock_.nowMs();
    while (!lastWasRelease_) {
        scratch_.clear();
        source_.waitEvents(scratch_, releaseSilenceMs);
        if (scratch_.empty()) {
            if (clock_.nowMs() - lastEvent >= releaseSilenceMs) break;
            continue;
        }
        for (const KeyEvent& e : scratch_) accept(e);
        lastEvent = clock_.nowMs();
    }
    std::erase_if(keys_, [](const Queued& q) { return q.repeat; });
}

void Keyboard::flushKeys() {
    keys_.clear();
}

std::uint64_t Keyboard::keyMark() {
    pump(0);
    return seq_;
}

std::string Keyboard::readKeyWaitingAfter(std::uint64_t mark) {
    for (;;) {
        auto it = std::find_if(keys_.begin(), keys_.end(),
                               [mark](const Queued& q) { return q.seq > mark; });
        if (it != keys_.end()) {
            std::string k = std::move(it->key);
            keys_.erase(it);
            return k;
        }
        pump(-1);
    }
}

void Keyboard::dropTypedKeys() {
    pump(0);
    keys_.clear();
}

void Keyboard::armTrap(Trap trap, TrapHandler handler, bool on) {
    traps_[index(trap)] = TrapState{handler, on};
}

void Keyboard::setTrapOn(Trap trap, bool on) {
    traps_[index(trap)].on = on;
}

std::optional<TrapEvent> Keyboard::takeTrap() {
    if (trapQueue_.empty()) pump(0);
    if (trapQueue_.empty()) return std::nullopt;
    if (!keys_.empty() && keys_.front().seq < trapQueue_.front().seq) return std::nullopt;
    TrapEvent e = trapQueue_.front().event;
    trapQueue_.pop_front();
    return e;
}

void Keyboard::clearShiftState() {
    held_.fill(false);
    consumed_.fill(false);
    trapQueue_.clear();
}

}  // namespace voxline
