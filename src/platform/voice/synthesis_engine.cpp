// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/synthesis_engine.hpp"

#include "platform/media/media_table.hpp"

namespace voxline::voice {

std::unique_ptr<SynthesisEngine> makeSynthesisEngine(VoiceEngine engine, std::string& why) {
    if (engine == VoiceEngine::Speechd) return nullptr;
    // The engines live in the media module, loaded with the first voice.
    const media::MediaTable* media = media::mediaTable(why);
    if (media == nullptr) return nullptr;
    return media->synthesisEngine(engine);
}

}  // namespace voxline::voice
