#include "platform/audio/audio_speaker.hpp"

#include "platform/audio/sound_format.hpp"

namespace voxline::audio {

void AudioSpeaker::tone(int hz, double ticks) {
    if (output_.isOpen()) output_.playTone(hz, samplesForTicks(ticks));
}

void AudioSpeaker::beep() {
    if (output_.isOpen() && !output_.lost())
        output_.playTone(beepHz, samplesForTicks(beepTicks));
    else
        bell_.beep();
}

}  // namespace voxline::audio
