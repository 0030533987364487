// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/espeak_engine.hpp"

#include <espeak-ng/speak_lib.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/audio/sound_format.hpp"

namespace voxline::voice {

namespace {

// espeak-ng hands its samples over in pieces of this many milliseconds: short, so that the
// first piece of an utterance reaches the sound output soon after the text.
constexpr int synthesisPieceMs = 10;

// espeak-ng 1.51 cannot be terminated and started again in one process (the second
// termination waits forever for its own helper thread), so it is started once and kept.
// Without the option the library would end the whole program when its data is missing.
int engineRate() {
    static const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, synthesisPieceMs, nullptr,
                                              espeakINITIALIZE_DONT_EXIT);
    return rate;
}

std::string lowerCase(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// espeak-ng finds a voice by its language name by reading every voice file it has, some 360
// of them: most of the time it takes to start. The language's own file under lang/ is found
// by the directory entries alone and loaded directly. espeak-ng lower-cases a file name it is
// given, so only a path in lower case can be loaded so ("en", not "en-US"). The full path;
// empty when there is none.
std::string languageFileOf(const std::string& name) {
    const char* data = nullptr;
    espeak_Info(&data);
    if (data == nullptr || name.find('/') != std::string::npos) return {};
    namespace fs = std::filesystem;
    const fs::path lang = fs::path(data) / "lang";
    const std::string wanted = lowerCase(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(lang, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() != wanted || !it->is_regular_file(ec)) continue;
        const std::string path = it->path().string();
        return path == lowerCase(path) ? path : std::string();
    }
    return {};
}

}  // namespace

std::string EspeakEngine::load(const VoiceSettings& settings) {
    const int rate = engineRate();
    if (rate < 0) return "espeak-ng could not start: its data (espeak-ng-data) is missing";
    if (rate != audio::sampleRate) {
        return "espeak-ng speaks at " + std::to_string(rate) + " Hz, the sound output at " +
               std::to_string(audio::sampleRate) + " Hz";
    }
    const std::string file = languageFileOf(settings.voice);
    if ((file.empty() || espeak_SetVoiceByFile(file.c_str()) != EE_OK) &&
        espeak_SetVoiceByName(settings.voice.c_str()) != EE_OK) {
        return "espeak-ng has no voice or language \"" + settings.voice +
               "\" (voxline --list-voices lists the voices)";
    }
    espeak_SetParameter(espeakRATE, settings.rate, 0);
    espeak_SetParameter(espeakVOLUME, settings.volume, 0);
    espeak_SetSynthCallback([](short* samples, int count, espeak_EVENT* events) -> int {
        return EspeakEngine::synthesised(samples, count, events);
    });
    return {};
}

void EspeakEngine::speak(const std::string& utf8, const Sink& sink) {
    sink_ = &sink;
    // Each utterance ends with the voice's own sentence-final pause, which espeak-ng scales by
    // the rate as its command does: the listener hears where one line ends and the next begins.
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, this);
    sink_ = nullptr;
}

int EspeakEngine::synthesised(short* samples, int count, void* events) {
    auto* event = static_cast<espeak_EVENT*>(events);
    if (event == nullptr || event->user_data == nullptr) return 0;
    auto* self = static_cast<EspeakEngine*>(event->user_data);
    if (samples == nullptr || count <= 0 || self->sink_ == nullptr) return 0;
    return (*self->sink_)(samples, static_cast<std::size_t>(count)) ? 0 : 1;
}

std::string EspeakEngine::phonemes(const std::string& utf8) {
    std::string result;
    const void* at = utf8.c_str();
    while (at != nullptr) {
        const char* clause = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
        if (clause == nullptr) break;
        if (!result.empty() && *clause != '\0') result += ' ';
        result += clause;
    }
    return result;
}

void EspeakEngine::unload() {
    espeak_SetSynthCallback(nullptr);
}

std::vector<std::string> espeakVoiceNames() {
    std::vector<std::string> names;
    if (engineRate() < 0) return names;
    const espeak_VOICE** voices = espeak_ListVoices(nullptr);
    for (; voices != nullptr && *voices != nullptr; ++voices) {
        const std::string id = (*voices)->identifier ? (*voices)->identifier : "";
        // The mbrola voices need a program of their own that is not installed with espeak-ng.
        if (!id.empty() && !id.starts_with("mb/")) names.push_back(id);
    }
    return names;
}

}  // namespace voxline::voice
