// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio/audio_speaker.hpp"

#include "platform/audio/sound_format.hpp"

namespace voxline::audio {

void AudioSpeaker::tone(int hz, double ticks) {
    // A device that went away plays nothing; its clicks would only sound late once it is back.
    if (output_.isOpen() && !output_.lost()) output_.playTone(hz, samplesForTicks(ticks));
}

void AudioSpeaker::click(int hz, double ticks) {
    if (output_.isOpen() && !output_.lost()) output_.holdTone(hz, samplesForTicks(ticks));
}

void AudioSpeaker::beep() {
    // The device is set up when a sound first needs it. A beep that finds it untried waits for
    // it, so that a run without a device rings the bell for it instead of losing it.
    if (output_.isOpen() && !output_.tried()) output_.open();
    if (output_.isOpen() && !output_.lost())
        output_.playTone(beepHz, samplesForTicks(beepTicks));
    else
        bell_.beep();
}

}  // namespace voxline::audio
