// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/flite_engine.hpp"

#include <dlfcn.h>
#include <flite/flite.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include "platform/audio/sound_format.hpp"
#include "platform/voice/spoken_pieces.hpp"

namespace voxline::voice {

namespace {

// A voice is a library of its own, with its English lexicon, loaded only when it is chosen: the
// five hold some 5 MB of tables that every start would otherwise bring into memory.
struct FliteVoice {
    const char* name;
    const char* library;
    const char* registration;
};

// The voices of Debian's libflite1 that speak whole sentences (cmu_time_awb only tells the time).
constexpr FliteVoice fliteVoices[] = {
    {"cmu_us_slt", "libflite_cmu_us_slt.so.1", "register_cmu_us_slt"},
    {"cmu_us_rms", "libflite_cmu_us_rms.so.1", "register_cmu_us_rms"},
    {"cmu_us_awb", "libflite_cmu_us_awb.so.1", "register_cmu_us_awb"},
    {"cmu_us_kal16", "libflite_cmu_us_kal16.so.1", "register_cmu_us_kal16"},
    {"cmu_us_kal", "libflite_cmu_us_kal.so.1", "register_cmu_us_kal"},
};

// The voice's library, never closed: flite keeps the voice's data in its static tables.
cst_voice* loadVoice(const FliteVoice& v) {
    void* library = dlopen(v.library, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    using Registration = cst_voice* (*)(const char*);
    auto reg = reinterpret_cast<Registration>(dlsym(library, v.registration));
    return reg ? reg(nullptr) : nullptr;
}

// A voice once registered stays for the run: flite keeps its data in static tables.
cst_voice* registered(const FliteVoice& v) {
    static std::mutex lock;
    static cst_voice* voices[std::size(fliteVoices)] = {};
    std::lock_guard<std::mutex> hold(lock);
    static const bool initialised = (flite_init(), true);
    (void)initialised;
    const auto i = static_cast<std::size_t>(&v - fliteVoices);
    if (voices[i] == nullptr) voices[i] = loadVoice(v);
    return voices[i];
}

int streamed(const cst_wave* w, int start, int size, int /*last*/, cst_audio_streaming_info* asi) {
    auto* self = static_cast<FliteEngine*>(asi->userdata);
    // An empty piece must not reach stream(), which reads samples[count - 1].
    if (self == nullptr || size <= 0) return CST_AUDIO_STREAM_CONT;
    return self->stream(w->samples + start, size, w->sample_rate) ? CST_AUDIO_STREAM_CONT
                                                                  : CST_AUDIO_STREAM_STOP;
}

}  // namespace

std::vector<std::string> fliteVoiceNames() {
    std::vector<std::string> names;
    for (const FliteVoice& v : fliteVoices) names.emplace_back(v.name);
    return names;
}

// An unknown name leaves the voice loaded before in place. The rate turns into a stretch: 350
// words a minute gives 0.5, half the length.
std::string FliteEngine::load(const VoiceSettings& settings) {
    const FliteVoice* found = nullptr;
    for (const FliteVoice& v : fliteVoices)
        if (settings.voice == v.name) found = &v;
    if (found == nullptr)
        return "flite has no voice \"" + settings.voice +
               "\" (voxline --list-voices lists the voices)";
    voice_ = registered(*found);
    if (voice_ == nullptr) return "flite could not load its voice \"" + settings.voice + "\"";
    // flite's own pace is about 175 words a minute; a longer stretch is slower speech.
    feat_set_float(voice_->features, "duration_stretch",
                   175.0F / static_cast<float>(settings.rate));
    volume_ = settings.volume;
    cst_audio_streaming_info* asi = new_audio_streaming_info();
    asi->asc = streamed;
    asi->userdata = this;
    feat_set(voice_->features, "streaming_info", audio_streaming_info_val(asi));
    return {};
}

void FliteEngine::speak(const std::string& utf8, const Sink& sink) {
    if (voice_ == nullptr) return;
    sink_ = &sink;
    position_ = 0;
    previous_ = 0;
    stopped_ = false;
    // flite builds the whole utterance before its first sample: a long line goes in pieces,
    // one streaming on from the last.
    for (const std::string_view piece : spokenPieces(utf8)) {
        if (stopped_) break;
        cst_utterance* u = flite_synth_text(std::string(piece).c_str(), voice_);
        if (u != nullptr) delete_utterance(u);
    }
    sink_ = nullptr;
}

bool FliteEngine::stream(const short* samples, int count, int sourceRate) {
    if (stopped_ || sink_ == nullptr) return false;
    // Linear interpolation from the voice's rate to the output's; position_ runs over the
    // source samples, -1 standing for the last sample of the piece before.
    const double step = static_cast<double>(sourceRate) / audio::sampleRate;
    std::int16_t out[512];
    std::size_t n = 0;
    auto at = [&](int i) { return i < 0 ? previous_ : static_cast<double>(samples[i]); };
    // Interpolating needs the sample after i, so the last one waits for the next piece. With step
    // 0.5 and four samples the loop ends at 3.0, which becomes -1 below: the next piece starts on
    // previous_ and blends into its own first sample.
    while (position_ < count - 1) {
        const int i = static_cast<int>(std::floor(position_));
        const double f = position_ - i;
        double v = (at(i) + (at(i + 1) - at(i)) * f) * volume_ / 100.0;
        // A volume of 200 turns 20000 into 40000, too large for 16 bits, so it is held at 32767.
        v = std::clamp(v, -32768.0, 32767.0);
        out[n++] = static_cast<std::int16_t>(std::lround(v));
        if (n == std::size(out)) {
            // The assignment yields true, so this returns false and leaves the mark that refuses
            // later pieces until speak() clears it.
            if (!(*sink_)(out, n)) return !(stopped_ = true);
            n = 0;
        }
        position_ += step;
    }
    if (n > 0 && !(*sink_)(out, n)) return !(stopped_ = true);
    previous_ = samples[count - 1];
    position_ -= count;
    return true;
}

std::string FliteEngine::phonemes(const std::string& utf8) {
    if (voice_ == nullptr) return {};
    // The phones of the synthesis, in the pieces it is spoken in; the stream stops at once, as
    // no sink takes samples.
    std::string result;
    for (const std::string_view piece : spokenPieces(utf8)) {
        cst_utterance* utt = flite_synth_text(std::string(piece).c_str(), voice_);
        if (utt == nullptr) continue;
        for (cst_item* s = relation_head(utt_relation(utt, "Segment")); s; s = item_next(s)) {
            const std::string phone = item_feat_string(s, "name");
            if (phone == "pau") continue;
            if (!result.empty()) result += ' ';
            result += phone;
        }
        delete_utterance(utt);
    }
    return result;
}

}  // namespace voxline::voice
