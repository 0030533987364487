// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/speech_choice_lines.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/prediction_switch.hpp"
#include "core/speech_choices.hpp"

namespace voxline {

namespace {

constexpr int firstRow = 19, column = 56, width = 25;
constexpr char pointer = '\x10';  // ►, before the line the arrows change

enum Line { VoiceLine, RateLine, VolumeLine, PredictLine };

// The voice lines belong to a voice of this machine; a hardware synthesizer names none.
bool hasVoice(const Session& s) {
    return !s.io.link.voiceName().empty();
}

bool shown(const Session& s, int line) {
    return line == PredictLine || hasVoice(s);
}

std::string cut(std::string text) {
    if (text.size() > width - 1) text.resize(width - 1);
    if (text.size() < width - 1) text.resize(width - 1, ' ');
    return text;
}

bool fixedByEnvironment(const Session& s, int line) {
    const ChoiceOverrides& f = s.choices.fixed;
    switch (line) {
        case VoiceLine:
            return f.voice;
        case RateLine:
            return f.rate;
        case VolumeLine:
            return f.volume;
        default:
            return f.predict;
    }
}

// The label, or the variable that holds the value for this run, and the value.
std::string lineText(const Session& s, int line) {
    const voice::VoiceSettings inForce = voiceSettingsInForce(s.choices);
    const bool fixed = fixedByEnvironment(s, line);
    switch (line) {
        case VoiceLine:
            return (fixed ? "VOXLINE_VOICE " : "Voice  ") + s.io.link.voiceName();
        case RateLine:
            return (fixed ? "VOXLINE_RATE   " : "Rate   ") + std::to_string(inForce.rate) + " wpm";
        case VolumeLine:
            return (fixed ? "VOXLINE_VOLUME " : "Volume ") + std::to_string(inForce.volume);
        default:
            return std::string(fixed ? "VOXLINE_PREDICT " : "Predict ") +
                   (s.prediction.on ? "On" : "Off");
    }
}

// The chosen line, moved to one that is shown.
int currentLine(Session& s) {
    if (!shown(s, s.choiceLine)) s.choiceLine = PredictLine;
    return s.choiceLine;
}

// Gives the link the settings now in force and says the sample in them; false when the link
// refused them (the choice before stays).
bool chooseAndHear(Session& s, const SpeechChoices& wanted) {
    ChoicesInForce next = s.choices;
    next.file = wanted;
    if (!s.io.link.chooseVoice(voiceSettingsInForce(next)).empty()) return false;
    s.choices.file = wanted;
    s.choices.kept = true;
    // The sample of the step before is cut short: stepping quickly is heard step by step.
    s.io.link.stopSpeaking();
    s.io.link.send(std::string(voiceSample) + "\r");
    return true;
}

bool stepVoice(Session& s, int step) {
    const std::vector<std::string> names = s.io.link.voiceNames();
    if (names.empty()) return false;
    const std::string now = s.io.link.voiceName();
    const auto at = std::find(names.begin(), names.end(), now);
    const long n = static_cast<long>(names.size());
    long i = at == names.end() ? (step > 0 ? -1 : 0) : at - names.begin();
    // Past the end the list starts again, so every voice is one direction away.
    i = ((i + step) % n + n) % n;
    SpeechChoices wanted = s.choices.file;
    wanted.voice = names[static_cast<std::size_t>(i)];
    return chooseAndHear(s, wanted);
}

// The rate or the volume one step on, held within its bounds.
bool stepNumber(Session& s, int SpeechChoices::*field, int step, int low, int high) {
    SpeechChoices wanted = s.choices.file;
    const int value = std::clamp(wanted.*field + step, low, high);
    if (value == wanted.*field) return false;
    wanted.*field = value;
    return chooseAndHear(s, wanted);
}

bool switchPrediction(Session& s, int step) {
    const bool on = step > 0;
    if (s.prediction.on == on) return false;
    if (on) {
        // The user's words are read now, unless they were at the start; a damaged file is
        // named on row 25 and starts from a fresh model, as at the start.
        turnPredictionOn(s);
    } else {
        turnPredictionOff(s);
    }
    s.choices.file.predict = on ? 1 : 0;
    s.choices.kept = true;
    return true;
}

}  // namespace

void drawSpeechChoiceLines(Session& s) {
    TextScreen& scr = s.io.screen;
    const int chosen = currentLine(s);
    for (int line = VoiceLine; line <= PredictLine; ++line) {
        scr.locate(firstRow + line, column);
        if (!shown(s, line)) {
            scr.write(std::string(width, ' '));
            continue;
        }
        scr.write(std::string(1, line == chosen ? pointer : ' ') + cut(lineText(s, line)));
    }
}

bool moveChoiceLine(Session& s, int step) {
    int line = currentLine(s) + step;
    while (line >= VoiceLine && line <= PredictLine && !shown(s, line)) line += step;
    if (line < VoiceLine || line > PredictLine) return false;
    s.choiceLine = line;
    return true;
}

bool stepChoice(Session& s, int step) {
    const int line = currentLine(s);
    if (fixedByEnvironment(s, line)) return false;
    using C = SpeechChoices;
    switch (line) {
        case VoiceLine:
            return stepVoice(s, step);
        case RateLine:
            return stepNumber(s, &C::rate, step * SpeechChoices::rateStep, SpeechChoices::minRate,
                              SpeechChoices::maxRate);
        case VolumeLine:
            return stepNumber(s, &C::volume, step * SpeechChoices::volumeStep,
                              SpeechChoices::minVolume, SpeechChoices::maxVolume);
        default:
            return switchPrediction(s, step);
    }
}

}  // namespace voxline
