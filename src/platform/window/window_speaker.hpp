// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's own speaker, which stands in when there is no sound device: tones are silent,
// and the beep of a refused key is seen, as a flash of the border.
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
