// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menus' key tables: one row per key, with the state in which the key is refused and the
// handler that acts on it. The first row that matches the key decides.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/entry.hpp"
#include "core/menu_frame.hpp"
#include "core/session.hpp"
#include "platform/key_event.hpp"

namespace voxline {

// Which keys a row stands for.
struct KeyPattern {
    enum class Kind : std::uint8_t { Exact, OneOf, Letter, Digit, NoKey, Any };
    Kind kind = Kind::Any;
    std::string text;  // the pollKey text for Exact; the characters for OneOf

    bool matches(const std::string& key) const {
        switch (kind) {
            case Kind::Exact:
                return key == text;
            case Kind::OneOf:
                return key.size() == 1 && text.find(key[0]) != std::string::npos;
            case Kind::Letter:
                return key.size() == 1 &&
                       ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
            case Kind::Digit:
                return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
            case Kind::NoKey:
                return key.empty();
            case Kind::Any:
                return true;
        }
        return false;
    }
};

namespace pattern {
inline KeyPattern key(std::string text) {
    return {KeyPattern::Kind::Exact, std::move(text)};
}
// Any one of the characters.
inline KeyPattern oneOf(std::string chars) {
    return {KeyPattern::Kind::OneOf, std::move(chars)};
}
inline KeyPattern extended(std::uint8_t scanCode) {
    return key(extendedKey(scanCode));
}
inline const KeyPattern letter{KeyPattern::Kind::Letter, {}};
inline const KeyPattern digit{KeyPattern::Kind::Digit, {}};
inline const KeyPattern noKey{KeyPattern::Kind::NoKey, {}};
inline const KeyPattern anyKey{KeyPattern::Kind::Any, {}};
}  // namespace pattern

// Where a prompt goes on after a key: its own next pass, another prompt, or out of the menu.
template <class Prompt>
struct Step {
    enum class Kind : std::uint8_t { NextPass, ToPrompt, Leave };
    Kind kind = Kind::NextPass;
    Prompt prompt{};
    Entry entry = Entry::TalkLoop;

    static Step nextPass() { return {}; }
    static Step to(Prompt p) { return {Kind::ToPrompt, p, Entry::TalkLoop}; }
    static Step leave(Entry e) { return {Kind::Leave, Prompt{}, e}; }
};

// One row of a key table. A refused key gets the beep and the wait for its release; a row with
// no handler does nothing more.
template <class Menu, class Prompt>
struct KeyRow {
    KeyPattern keys;
    bool (*refused)(const Menu&);
    Step<Prompt> (*handle)(Menu&, const std::string& key);
};

// Looks the key up and runs its row. `refuse` sounds the refusal.
template <class Menu, class Prompt, class Refuse>
Step<Prompt> dispatchKey(Menu& m, const std::vector<KeyRow<Menu, Prompt>>& rows,
                         const std::string& key, Refuse refuse) {
    for (const KeyRow<Menu, Prompt>& row : rows) {
        if (!row.keys.matches(key)) continue;
        if (row.refused != nullptr && row.refused(m)) {
            refuse(m);
            return Step<Prompt>::nextPass();
        }
        return row.handle != nullptr ? row.handle(m, key) : Step<Prompt>::nextPass();
    }
    return Step<Prompt>::nextPass();
}

// A prompt's key loop: each pass reads a key (the traps serviced first), lets `beforeKey` act,
// and runs the key's row; with no key waiting it sleeps until one comes. Runs until a row moves
// on to another prompt or out of the menu.
template <class Menu, class Prompt, class Refuse, class BeforeKey>
Step<Prompt> runKeyLoop(Session& s, Menu& m, const std::vector<KeyRow<Menu, Prompt>>& rows,
                        Refuse refuse, BeforeKey beforeKey) {
    for (;;) {
        const std::string key = readMenuKey(s);
        beforeKey(m);
        const Step<Prompt> step = dispatchKey(m, rows, key, refuse);
        if (step.kind != Step<Prompt>::Kind::NextPass) return step;
        if (key.empty()) waitMenuInput(s);
    }
}

// A menu's prompts, one function each in the order of the Prompt values: runs them from the
// first until one leaves the menu, and returns where the program goes on.
template <class Menu, class Prompt, std::size_t N>
Entry runPrompts(Menu& m, Prompt first, const std::array<Step<Prompt> (*)(Menu&), N>& prompts) {
    Prompt prompt = first;
    for (;;) {
        const Step<Prompt> step = prompts[static_cast<std::size_t>(prompt)](m);
        if (step.kind == Step<Prompt>::Kind::Leave) return step.entry;
        prompt = step.prompt;
    }
}

template <class Menu, class Prompt, class Refuse>
Step<Prompt> runKeyLoop(Session& s, Menu& m, const std::vector<KeyRow<Menu, Prompt>>& rows,
                        Refuse refuse) {
    return runKeyLoop(s, m, rows, refuse, [](Menu&) {});
}

}  // namespace voxline
