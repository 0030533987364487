#pragma once
// The speaker of the window until the shared sound output is wired in: tones and the beep make
// no sound. The program's own feedback (the screens) is unchanged.
#include "platform/speaker.hpp"

namespace voxline::window {

class WindowSpeaker : public Speaker {
  public:
    void tone(int /*hz*/, double /*ticks*/) override {}
    void beep() override {}
};

}  // namespace voxline::window
