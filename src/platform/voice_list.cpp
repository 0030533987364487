// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice_list.hpp"

#include "platform/media/media_table.hpp"
#include "platform/speechd/service_voice.hpp"

namespace voxline {

namespace {

// Collects the voice names of the media module's engines and, for the full list, of the speech
// service, with notes on what went wrong. listVoices builds on listBuiltInVoices and makes all
// texts printable at its end, while listBuiltInVoices returns them as they came.
std::string printable(const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (char c : text) {
        // A plain char may be signed; as one, byte 0xE9 would be negative and could not index hex.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
            continue;
        }
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

}  // namespace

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
    // Names and a problem may come together; both are kept.
    for (std::string& v : speechd::serviceVoiceNames(problem)) list.names.push_back(std::move(v));
    if (!problem.empty()) list.notes.push_back("speech-dispatcher: " + problem);
    // Done last, so that the service's names and its problem text are covered too.
    for (std::string& n : list.names) n = printable(n);
    for (std::string& n : list.notes) n = printable(n);
    return list;
}

}  // namespace voxline
