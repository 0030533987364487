#include "platform/voice_list.hpp"

#include "platform/speechd/service_voice.hpp"
#include "platform/voice/espeak_engine.hpp"
#include "platform/voice/flite_engine.hpp"

namespace voxline {

VoiceList listVoices() {
    VoiceList list;
    const auto espeak = voice::espeakVoiceNames();
    if (espeak.empty()) list.notes.emplace_back("espeak-ng: its data (espeak-ng-data) is missing");
    for (const std::string& v : espeak) list.names.push_back("espeak:" + v);
    for (const std::string& v : voice::fliteVoiceNames()) list.names.push_back("flite:" + v);
    std::string problem;
    for (std::string& v : speechd::serviceVoiceNames(problem)) list.names.push_back(std::move(v));
    if (!problem.empty()) list.notes.push_back("speech-dispatcher: " + problem);
    return list;
}

}  // namespace voxline
