#include "platform/audio/audio_speaker.hpp"

#include "platform/audio/sound_format.hpp"

namespace voxline::audio {

void AudioSpeaker::tone(int hz, double ticks) {
    // A device that went away plays nothing; its clicks would only sound late once it is back.
    if (output_.isOpen() && !output_.lost()) output_.playTone(hz, samplesForTicks(ticks));
}

void AudioSpeaker::beep() {
    if (output_.isOpen() && !output_.lost())
        output_.playTone(beepHz, samplesForTicks(beepTicks));
    else
        bell_.beep();
}

}  // namespace voxline::audio
