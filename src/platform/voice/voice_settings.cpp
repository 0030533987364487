// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/voice_settings.hpp"

#include <charconv>
#include <cstdlib>

namespace voxline::voice {

namespace {

// Turns the VOXLINE_ variables into checked voice settings, and writes a voice back in the form
// VOXLINE_VOICE takes. voiceSettingsFromEnvironment starts from the defaults, gives each variable
// that is set to parseVoiceName or wholeNumber, and overwrites a default only when the whole value
// was accepted; a refused value adds its message to problem. The name checks look at length and
// characters alone, so a name that passes may still belong to no voice. What parseVoiceName
// accepts, voiceNameText writes in a form that parses to the same voice.
bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// espeak-ng voice names are short words such as "en", "en-us" or "gmw/en-GB-scotland".
bool plausibleEspeakName(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!isAlnum(c) && c != '-' && c != '_' && c != '+' && c != '/') return false;
    return true;
}

// flite voices and speech-dispatcher modules: "cmu_us_slt", "espeak-ng".
bool plausibleWord(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!isAlnum(c) && c != '-' && c != '_') return false;
    return true;
}

// speech-dispatcher's voice names are the modules' own, blanks and brackets included
// ("English (America)"); a control code could end the protocol's line, so none is allowed.
bool plausibleServiceVoice(std::string_view name) {
    if (name.empty() || name.size() > 80) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) return false;
    return true;
}

void note(std::string& problem, const std::string& what) {
    problem += problem.empty() ? what : "; " + what;
}

}  // namespace

std::optional<VoiceName> parseVoiceName(std::string_view text) {
    const auto colon = text.find(':');
    // Without a colon, colon is npos and kind is the whole text, so a bare "speechd" matches
    // below.
    const std::string_view kind = text.substr(0, colon);
    const std::string_view rest = colon == std::string_view::npos ? "" : text.substr(colon + 1);
    if (kind == "speechd") {
        VoiceName n{VoiceEngine::Speechd, {}, {}};
        if (colon == std::string_view::npos) return n;
        // Only the next colon splits, so the voice may hold more of them: "speechd:mod:a:b" gives
        // module "mod" and voice "a:b".
        const auto second = rest.find(':');
        n.module = rest.substr(0, second);
        if (!plausibleWord(n.module)) return std::nullopt;
        if (second == std::string_view::npos) return n;
        n.voice = rest.substr(second + 1);
        if (!plausibleServiceVoice(n.voice)) return std::nullopt;
        return n;
    }
    if (colon == std::string_view::npos) {
        if (!plausibleEspeakName(text)) return std::nullopt;
        return VoiceName{VoiceEngine::Espeak, {}, std::string(text)};
    }
    if (kind == "espeak" && plausibleEspeakName(rest))
        return VoiceName{VoiceEngine::Espeak, {}, std::string(rest)};
    if (kind == "flite" && plausibleWord(rest))
        return VoiceName{VoiceEngine::Flite, {}, std::string(rest)};
    return std::nullopt;
}

std::string voiceNameText(const VoiceSettings& s) {
    switch (s.engine) {
        case VoiceEngine::Espeak:
            return "espeak:" + s.voice;
        case VoiceEngine::Flite:
            return "flite:" + s.voice;
        case VoiceEngine::Speechd:
            break;
    }
    // The text has no place for a voice without its module, so such a voice is left out.
    if (s.module.empty()) return "speechd";
    if (s.voice.empty()) return "speechd:" + s.module;
    return "speechd:" + s.module + ":" + s.voice;
}

VoiceSettingsRead voiceSettingsFromEnvironment() {
    VoiceSettingsRead r;
    VoiceSettings& s = r.settings;
    // An empty variable counts as unset. The three fields are taken together: "speechd" also
    // replaces the default voice "en" with an empty one.
    if (const char* v = std::getenv("VOXLINE_VOICE"); v != nullptr && *v != '\0') {
        if (const auto name = parseVoiceName(v)) {
            s.engine = name->engine;
            s.module = name->module;
            s.voice = name->voice;
        } else {
            note(r.problem, "VOXLINE_VOICE is not a voice name, using en");
        }
    }
    if (const char* v = std::getenv("VOXLINE_RATE"); v != nullptr && *v != '\0') {
        // On failure s.rate is not written, so the default stays; the 175 in the message must
        // follow the one in VoiceSettings.
        if (!wholeNumber(v, 80, 450, s.rate))
            note(r.problem, "VOXLINE_RATE must be 80 to 450, using 175");
    }
    if (const char* v = std::getenv("VOXLINE_VOLUME"); v != nullptr && *v != '\0') {
        if (!wholeNumber(v, 0, 200, s.volume))
            note(r.problem, "VOXLINE_VOLUME must be 0 to 200, using 100");
    }
    return r;
}

// from_chars takes no leading blank or plus sign and reports an empty or overflowing number as an
// error. It stops at the first character that is no digit, so "175x" fails because end is not the
// text's end. value is written only on success.
bool wholeNumber(std::string_view text, int low, int high, int& value) {
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    value = v;
    return true;
}

}  // namespace voxline::voice
