// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speaker on the sound output: tones through the sound card, and the standard beep as a
// tone too. Without a sound device the tones are silent and the given bell stands in for the
// beep, so that a refused key is still noticed.
#include "platform/audio/audio_output.hpp"
#include "platform/speaker.hpp"

namespace voxline::audio {

class AudioSpeaker : public Speaker {
  public:
    // The standard beep of a PC: 800 Hz for a quarter of a second.
    static constexpr int beepHz = 800;
    static constexpr double beepTicks = 0.25 * 18.2;

    AudioSpeaker(AudioOutput& output, Speaker& bell) : output_(output), bell_(bell) {}
    void tone(int hz, double ticks) override;
    // Held until the front-end has written the screen (AudioOutput::releaseHeldTones).
    void click(int hz, double ticks) override;
    void beep() override;

  private:
    AudioOutput& output_;
    Speaker& bell_;
};

}  // namespace voxline::audio
