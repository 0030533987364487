// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's own choices for the built-in voice and for prediction, made on the configuration
// screen and kept in Choices.cfg beside Voxline.cfg, which keeps its ten values. A variable in
// the environment (VOXLINE_VOICE, VOXLINE_RATE, VOXLINE_VOLUME, VOXLINE_PREDICT) wins over the
// file for the run it is set in, and the file keeps what the user chose.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/voice/voice_settings.hpp"

namespace voxline {

inline const char* const choicesFileName = "Choices.cfg";

struct SpeechChoices {
    std::string voice = "espeak:en";  // in the form VOXLINE_VOICE takes
    int rate = 175;                   // words a minute, minRate to maxRate
    int volume = 100;                 // minVolume to maxVolume, 100 is normal
    int predict = -1;                 // 1 on, 0 off, -1 not chosen: Predict.cfg decides
    bool operator==(const SpeechChoices&) const = default;

    static constexpr int minRate = 80, maxRate = 450, rateStep = 25;
    static constexpr int minVolume = 0, maxVolume = 200, volumeStep = 20;
};

// Which of the choices a variable of the environment holds for this run.
struct ChoiceOverrides {
    bool voice = false, rate = false, volume = false, predict = false;
};

// What the run uses: the file's choices with the environment's valid values over them.
struct ChoicesInForce {
    SpeechChoices file;  // what is written back
    ChoiceOverrides fixed;
    bool kept = false;  // the file was there, or the user chose something: it is written back
};

// Reads the file. A missing file gives the defaults and no problem; a damaged one (a line that
// is not one of the four, a value outside its bounds, more than 16 MiB) gives the defaults and
// one sentence in problems. The file is never written here.
SpeechChoices readChoices(const std::filesystem::path& path, std::vector<std::string>& problems,
                          bool& found);
// Replaces the file whole, atomically. Throws FileWriteError.
void writeChoices(const std::filesystem::path& path, const SpeechChoices& choices);

// Which variables of the environment are set to a valid value now.
ChoiceOverrides choiceOverridesFromEnvironment();

// The built-in voice's settings the run uses: the environment's where it sets them, otherwise
// the file's.
voice::VoiceSettings voiceSettingsInForce(const ChoicesInForce& c);

// Whether prediction is on at the start: VOXLINE_PREDICT, else the user's choice, else
// Predict.cfg as it has always been read (what is wrong with it goes into problems).
bool predictionInForce(const ChoicesInForce& c, const std::filesystem::path& predictSetting,
                       std::vector<std::string>& problems);

}  // namespace voxline
