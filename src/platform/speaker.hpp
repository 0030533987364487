// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tones and the standard beep. Tones never block: they queue to the sound output in order.
namespace voxline {

class Speaker {
  public:
    virtual ~Speaker() = default;
    // ticks are clock ticks of 1/18.2 second.
    virtual void tone(int hz, double ticks) = 0;
    // A key's click: a tone that may wait for the key's echo to be on the screen.
    virtual void click(int hz, double ticks) { tone(hz, ticks); }
    virtual void beep() = 0;
};

}  // namespace voxline
