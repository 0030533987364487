// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built-in voice's own settings, from the environment: they belong to this machine's voice,
// not to the settings file, which keeps its ten values.
#include <optional>
#include <string>
#include <string_view>

namespace voxline::voice {

// Who speaks: one of the two engines inside the program, or the system's speech service.
enum class VoiceEngine { Espeak, Flite, Speechd };

struct VoiceSettings {
    std::string voice = "en";  // the engine's voice; empty for speech-dispatcher's own choice
    int rate = 175;            // VOXLINE_RATE: words per minute, 80 to 450
    int volume = 100;          // VOXLINE_VOLUME: 0 to 200, 100 is normal
    VoiceEngine engine = VoiceEngine::Espeak;
    std::string module;  // speech-dispatcher's output module; empty for its default
    bool operator==(const VoiceSettings&) const = default;
};

struct VoiceSettingsRead {
    VoiceSettings settings;
    std::string problem;  // what was wrong with a value, and that its default is used
};

// A VOXLINE_VOICE value: "espeak:<voice>" or a bare espeak-ng voice or language ("en",
// "gmw/en-GB-scotland"), "flite:<voice>", "speechd", "speechd:<module>" or
// "speechd:<module>:<voice>". Nothing for a text that is none of these; the names are
// checked for their characters only, never used as a path or a command.
struct VoiceName {
    VoiceEngine engine = VoiceEngine::Espeak;
    std::string module;
    std::string voice;
};
std::optional<VoiceName> parseVoiceName(std::string_view text);

// The whole text as a decimal number within [low, high], or false.
bool wholeNumber(std::string_view text, int low, int high, int& value);

// The voice in the form VOXLINE_VOICE takes: "espeak:en", "flite:cmu_us_slt", "speechd",
// "speechd:espeak-ng:English (America)".
std::string voiceNameText(const VoiceSettings& settings);

// Reads VOXLINE_VOICE, VOXLINE_RATE and VOXLINE_VOLUME; a value that is not valid is replaced
// by its default and named in problem.
VoiceSettingsRead voiceSettingsFromEnvironment();

}  // namespace voxline::voice
