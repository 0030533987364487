// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/message_box.hpp"

#include <SDL.h>

namespace voxline::window {

bool showMessageBox(const std::string& text) {
    // The box needs SDL's video, which is brought up for it alone; a signal to end must end
    // the program while it waits, not become an event the box ignores.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const bool shown =
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "VOXLINE", text.c_str(), nullptr) == 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shown;
}

}  // namespace voxline::window
