// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// espeak-ng as a synthesis engine, in its synchronous mode.
#include <string>
#include <vector>

#include "platform/voice/synthesis_engine.hpp"

namespace voxline::voice {

class EspeakEngine : public SynthesisEngine {
  public:
    std::string load(const VoiceSettings& settings) override;
    void speak(const std::string& utf8, const Sink& sink) override;
    std::string phonemes(const std::string& utf8) override;
    void unload() override;

  private:
    static int synthesised(short* samples, int count, void* events);
    const Sink* sink_ = nullptr;  // during speak() only
};

// espeak-ng's voices by the names it loads them by ("gmw/en-GB-scotland"); empty when its
// data is missing.
std::vector<std::string> espeakVoiceNames();

}  // namespace voxline::voice
