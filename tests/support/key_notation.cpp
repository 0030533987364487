// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/key_notation.hpp"

#include <map>
#include <stdexcept>

namespace voxline::testing {

namespace {

// Turns a test's key notation into the strokes that a scripted keyboard plays. parseKeys() cuts
// the text into plain characters and bracketed items, takes modifiers and action off each item,
// and hands the bare name to strokeFor(), which looks it up in the two tables and builds the
// events. Pauses become strokes without events. keyName() goes the other way through the same
// table of named keys, for messages.
const std::map<std::string, std::string>& namedKeys() {
    static const std::map<std::string, std::string> m = {{"enter", "\r"},
                                                         {"esc", "\x1b"},
                                                         {"bs", "\b"},
                                                         {"tab", "\t"},
                                                         {"space", " "},
                                                         {"lt", "<"},
                                                         {"f1", extendedKey(scan::F1)},
                                                         {"f2", extendedKey(scan::F2)},
                                                         {"f3", extendedKey(scan::F3)},
                                                         {"f4", extendedKey(scan::F4)},
                                                         {"f5", extendedKey(scan::F5)},
                                                         {"f6", extendedKey(scan::F6)},
                                                         {"f7", extendedKey(scan::F7)},
                                                         {"f8", extendedKey(scan::F8)},
                                                         {"f9", extendedKey(scan::F9)},
                                                         {"f10", extendedKey(scan::F10)},
                                                         {"f11", extendedKey(scan::F11)},
                                                         {"f12", extendedKey(scan::F12)},
                                                         {"home", extendedKey(scan::Home)},
                                                         {"end", extendedKey(scan::End)},
                                                         {"pause", extendedKey(scan::Pause)},
                                                         {"up", extendedKey(scan::Up)},
                                                         {"down", extendedKey(scan::Down)},
                                                         {"left", extendedKey(scan::Left)},
                                                         {"right", extendedKey(scan::Right)},
                                                         {"ins", extendedKey(scan::Ins)},
                                                         {"del", extendedKey(scan::Del)},
                                                         {"pgup", extendedKey(scan::PageUp)},
                                                         {"pgdn", extendedKey(scan::PageDown)}};
    return m;
}

// These keys make shift events instead of characters. A bare ctrl or alt means the left one.
const std::map<std::string, ShiftKey>& shiftKeys() {
    static const std::map<std::string, ShiftKey> m = {
        {"lshift", ShiftKey::LeftShift}, {"rshift", ShiftKey::RightShift},
        {"lctrl", ShiftKey::LeftCtrl},   {"rctrl", ShiftKey::RightCtrl},
        {"ctrl", ShiftKey::LeftCtrl},    {"lalt", ShiftKey::LeftAlt},
        {"ralt", ShiftKey::RightAlt},    {"alt", ShiftKey::LeftAlt},
        {"caps", ShiftKey::CapsLock},    {"numlock", ShiftKey::NumLock}};
    return m;
}

// Builds the events of one key. The name is tried as a shift key, then as a single character, then
// as a named key; an unknown name or action throws.
Stroke strokeFor(const std::string& name, const std::string& action, std::uint8_t mods) {
    std::vector<KeyAction> actions;
    // No action means a full stroke, press then release; with an action there is a single event.
    if (action.empty())
        actions = {KeyAction::Press, KeyAction::Release};
    else if (action == "down")
        actions = {KeyAction::Press};
    else if (action == "up")
        actions = {KeyAction::Release};
    else if (action == "repeat")
        actions = {KeyAction::Repeat};
    else
        throw std::invalid_argument("unknown key action: " + action);
    Stroke st;
    if (auto s = shiftKeys().find(name); s != shiftKeys().end()) {
        // mods is not used for a shift key, so <s-lctrl> gives the same events as <lctrl>.
        for (KeyAction a : actions) st.events.push_back(KeyEvent::shift(s->second, a));
        return st;
    }
    std::string key;
    if (name.size() == 1) {
        key = name;
    } else if (auto n = namedKeys().find(name); n != namedKeys().end()) {
        key = n->second;
    } else {
        throw std::invalid_argument("unknown key name: <" + name + ">");
    }
    for (KeyAction a : actions) st.events.push_back(KeyEvent::character(key, a, mods));
    return st;
}

}  // namespace

std::vector<Stroke> parseKeys(std::string_view text) {
    std::vector<Stroke> out;
    // The loop head does not advance i: each branch moves it past what it has read.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '<') {
            out.push_back(strokeFor(std::string(1, text[i]), "", 0));
            ++i;
            continue;
        }
        // Only "<" opens an item, so a ">" outside of one is an ordinary key.
        const std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
        std::string body(text.substr(i + 1, close - i - 1));
        i = close + 1;
        // Tested before the colon is split off, or the time would be taken for a key action.
        // <pause> without a colon is the Pause key.
        if (body.rfind("pause:", 0) == 0) {
            std::string n = body.substr(6);
            Stroke st;
            // Seconds are turned into milliseconds: "3s" gives 3 * 1000 = 3000, while "250" stays
            // 250. Text that does not start with a number makes std::stoi throw.
            st.pauseMs =
                (n.back() == 's') ? std::stoi(n.substr(0, n.size() - 1)) * 1000 : std::stoi(n);
            out.push_back(st);
            continue;
        }
        std::uint8_t mods = 0;
        // Takes one modifier off the front each time round: "c-s-f1" gives Ctrl, then Shift, and
        // leaves "f1". At least one character must remain after the prefix, so "s--" is Shift with
        // the minus key.
        while (body.size() > 2 && body[1] == '-') {
            if (body[0] == 's')
                mods |= modifier::Shift;
            else if (body[0] == 'c')
                mods |= modifier::Ctrl;
            else if (body[0] == 'a')
                mods |= modifier::Alt;
            else
                break;
            // An unknown prefix has left the loop before this and stays in the name, which
            // strokeFor() then refuses.
            body = body.substr(2);
        }
        std::string action;
        // A body of one character is the key itself, so <:> types a colon; "a:down" splits into
        // the key "a" and the action "down".
        if (auto colon = body.find(':'); colon != std::string::npos && body.size() > 1) {
            action = body.substr(colon + 1);
            body = body.substr(0, colon);
        }
        out.push_back(strokeFor(body, action, mods));
    }
    return out;
}

std::string keyName(const std::string& key) {
    // Searches by value, in the order of the names. "lt" is passed over so that "<" comes back as
    // itself, as do characters without a name.
    for (const auto& [name, k] : namedKeys())
        if (k == key && name != "lt") return "<" + name + ">";
    return key;
}

}  // namespace voxline::testing
