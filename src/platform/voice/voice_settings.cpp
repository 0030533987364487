#include "platform/voice/voice_settings.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace voxline::voice {

namespace {

// The whole text as a decimal number within [low, high], or false.
bool wholeNumber(std::string_view text, int low, int high, int& value) {
    int v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high)
        return false;
    value = v;
    return true;
}

// Voice names are short words such as "en", "en-us" or "gmw/en-GB-scotland".
bool plausibleVoiceName(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '+' || c == '/';
        if (!ok) return false;
    }
    return true;
}

void note(std::string& problem, const std::string& what) {
    problem += problem.empty() ? what : "; " + what;
}

}  // namespace

VoiceSettingsRead voiceSettingsFromEnvironment() {
    VoiceSettingsRead r;
    VoiceSettings& s = r.settings;
    if (const char* v = std::getenv("VOXLINE_VOICE"); v != nullptr && *v != '\0') {
        if (plausibleVoiceName(v))
            s.voice = v;
        else
            note(r.problem, "VOXLINE_VOICE is not a voice name, using en");
    }
    if (const char* v = std::getenv("VOXLINE_RATE"); v != nullptr && *v != '\0') {
        if (!wholeNumber(v, 80, 450, s.rate))
            note(r.problem, "VOXLINE_RATE must be 80 to 450, using 175");
    }
    if (const char* v = std::getenv("VOXLINE_VOLUME"); v != nullptr && *v != '\0') {
        if (!wholeNumber(v, 0, 200, s.volume))
            note(r.problem, "VOXLINE_VOLUME must be 0 to 200, using 100");
    }
    return r;
}

}  // namespace voxline::voice
