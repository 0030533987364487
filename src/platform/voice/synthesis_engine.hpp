// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A speech engine inside the program, as the built-in voice's worker thread drives it: load a
// voice once, then turn texts into samples at the sound output's rate. Every call comes from
// that one thread, since the engines keep global state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/voice/voice_settings.hpp"

namespace voxline::voice {

class SynthesisEngine {
  public:
    // Takes samples at audio::sampleRate; false stops the utterance.
    using Sink = std::function<bool(const std::int16_t*, std::size_t)>;

    virtual ~SynthesisEngine() = default;
    // Loads the voice with its rate and volume: the empty text, or why it cannot speak.
    virtual std::string load(const VoiceSettings& settings) = 0;
    // Speaks one UTF-8 text to its end, or until the sink says stop.
    virtual void speak(const std::string& utf8, const Sink& sink) = 0;
    // The engine's own phonemes for a text, as it would read it, separated by blanks.
    virtual std::string phonemes(const std::string& utf8) = 0;
    // Lets the engine go, so that another voice may load it.
    virtual void unload() = 0;
};

// The engine of a built-in voice; nothing for speech-dispatcher, which is no engine of ours,
// and nothing, with why set, when the engines cannot be loaded.
std::unique_ptr<SynthesisEngine> makeSynthesisEngine(VoiceEngine engine, std::string& why);

}  // namespace voxline::voice
