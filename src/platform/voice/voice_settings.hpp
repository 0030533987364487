#pragma once
// The built-in voice's own settings, from the environment: they belong to this machine's voice,
// not to the settings file, which keeps its ten values.
#include <string>

namespace voxline::voice {

struct VoiceSettings {
    std::string voice = "en";  // VOXLINE_VOICE: an espeak-ng voice or language name
    int rate = 175;            // VOXLINE_RATE: words per minute, 80 to 450
    int volume = 100;          // VOXLINE_VOLUME: 0 to 200, 100 is normal
};

struct VoiceSettingsRead {
    VoiceSettings settings;
    std::string problem;  // what was wrong with a value, and that its default is used
};

// Reads VOXLINE_VOICE, VOXLINE_RATE and VOXLINE_VOLUME; a value that is not valid is replaced
// by its default and named in problem.
VoiceSettingsRead voiceSettingsFromEnvironment();

}  // namespace voxline::voice
