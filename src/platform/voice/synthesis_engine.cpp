#include "platform/voice/synthesis_engine.hpp"

#include "platform/voice/espeak_engine.hpp"
#include "platform/voice/flite_engine.hpp"

namespace voxline::voice {

std::unique_ptr<SynthesisEngine> makeSynthesisEngine(VoiceEngine engine) {
    switch (engine) {
        case VoiceEngine::Espeak:
            return std::make_unique<EspeakEngine>();
        case VoiceEngine::Flite:
            return std::make_unique<FliteEngine>();
        case VoiceEngine::Speechd:
            break;
    }
    return nullptr;
}

}  // namespace voxline::voice
