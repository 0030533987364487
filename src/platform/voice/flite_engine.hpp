// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// flite as a synthesis engine: its voices are linked into the program, and their samples
// (8 or 16 kHz) are resampled to the sound output's rate as they stream out.
#include <string>
#include <vector>

#include "platform/voice/synthesis_engine.hpp"

struct cst_voice_struct;

namespace voxline::voice {

class FliteEngine : public SynthesisEngine {
  public:
    std::string load(const VoiceSettings& settings) override;
    void speak(const std::string& utf8, const Sink& sink) override;
    std::string phonemes(const std::string& utf8) override;
    void unload() override {}

    // Called by flite's stream with each new piece of the wave.
    bool stream(const short* samples, int count, int sourceRate);

  private:
    cst_voice_struct* voice_ = nullptr;
    int volume_ = 100;
    const Sink* sink_ = nullptr;
    // The resampler's place in the source between two pieces, and the last sample before it.
    double position_ = 0;
    double previous_ = 0;
    bool stopped_ = false;
};

// The flite voices in the program, by name ("cmu_us_slt").
std::vector<std::string> fliteVoiceNames();

}  // namespace voxline::voice
