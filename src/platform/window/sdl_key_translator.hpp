// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns SDL's keyboard events into the program's key events. Key events give the extended
// keys, the shift-state keys and every press, repeat and release; text events give the
// characters of the keyboard layout. A letter comes from its key event with the modifier
// bits, so that the keyboard model can leave it unshifted when a trap consumed the Shift and
// the host's Caps Lock does not capitalise it; other characters come from the text event.
#include <SDL.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/key_event.hpp"

namespace voxline::window {

class SdlKeyTranslator {
  public:
    // Takes one event; events other than keys and text are ignored.
    void take(const SDL_Event& e, std::vector<KeyEvent>& out);
    // Ends a batch of events: a key whose text did not follow is settled.
    void finishBatch(std::vector<KeyEvent>& out);
    // Forgets the keys held, as when the window loses the keyboard.
    void reset();

  private:
    struct Pending {
        SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
        SDL_Keycode sym = 0;
        std::uint16_t mods = 0;
        bool repeat = false;
        bool active = false;
    };
    void keyDown(const SDL_KeyboardEvent& k, std::vector<KeyEvent>& out);
    void keyUp(const SDL_KeyboardEvent& k, std::vector<KeyEvent>& out);
    void text(const char* utf8, std::vector<KeyEvent>& out);
    void emit(std::vector<KeyEvent>& out, SDL_Scancode sc, std::string key, bool repeat,
              std::uint8_t mods);

    Pending pending_;
    // What each key gave when it went down, so that its release names the same key.
    std::unordered_map<int, std::string> pressed_;
};

// The modifier bits of the key event for SDL's modifier state.
std::uint8_t modifierBits(std::uint16_t sdlMods);

}  // namespace voxline::window
