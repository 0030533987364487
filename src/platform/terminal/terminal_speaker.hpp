// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speaker of a text terminal: the bell, and no tones.
#include "platform/speaker.hpp"

namespace voxline::terminal {

class TerminalFrontEnd;

class TerminalSpeaker : public Speaker {
  public:
    explicit TerminalSpeaker(TerminalFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    // A terminal has no tone generator: without a sound device tones are silent.
    void tone(int /*hz*/, double /*ticks*/) override {}
    // The terminal's bell.
    void beep() override;

  private:
    TerminalFrontEnd& frontEnd_;
};

}  // namespace voxline::terminal
