#pragma once
// The speaker of the window until the shared sound output is wired in: tones are silent, and
// the beep of a refused key is seen, as a flash of the border.
#include "platform/speaker.hpp"
#include "platform/window/window_front_end.hpp"

namespace voxline::window {

class WindowSpeaker : public Speaker {
  public:
    explicit WindowSpeaker(WindowFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    void tone(int /*hz*/, double /*ticks*/) override {}
    void beep() override { frontEnd_.flash(); }

  private:
    WindowFrontEnd& frontEnd_;
};

}  // namespace voxline::window
