#include "platform/voice_list.hpp"

#include "platform/media/media_table.hpp"
#include "platform/speechd/service_voice.hpp"

namespace voxline {

VoiceList listBuiltInVoices() {
    VoiceList list;
    std::string why;
    if (const media::MediaTable* media = media::mediaTable(why)) {
        const auto espeak = media->espeakVoiceNames();
        if (espeak.empty())
            list.notes.emplace_back("espeak-ng: its data (espeak-ng-data) is missing");
        for (const std::string& v : espeak) list.names.push_back("espeak:" + v);
        for (const std::string& v : media->fliteVoiceNames()) list.names.push_back("flite:" + v);
    } else {
        list.notes.push_back("the built-in voices: " + why);
    }
    return list;
}

VoiceList listVoices() {
    VoiceList list = listBuiltInVoices();
    std::string problem;
    for (std::string& v : speechd::serviceVoiceNames(problem)) list.names.push_back(std::move(v));
    if (!problem.empty()) list.notes.push_back("speech-dispatcher: " + problem);
    return list;
}

}  // namespace voxline
