// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The services of the machine that the screens use, gathered in one place.
#include <filesystem>

#include "platform/clock.hpp"
#include "platform/keyboard.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/speech_link.hpp"
#include "platform/text_screen.hpp"

namespace voxline {

struct Platform {
    TextScreen& screen;
    Keyboard& keyboard;
    Clock& clock;
    Speaker& speaker;
    SpeechLink& link;
    Shell& shell;
    std::filesystem::path dataDir;  // where Voxline.cfg, Word.dic and Macro.Lst live
};

}  // namespace voxline
