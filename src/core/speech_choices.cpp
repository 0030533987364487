// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/speech_choices.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "predict/model_file.hpp"

namespace voxline {

namespace {

// One "name=value" line into the record; false when it is not one of the four or its value is
// not valid.
bool takeLine(const std::string& line, SpeechChoices& c) {
    // Split at the first equals sign, with no trimming: "rate =5" gives the name "rate " and is
    // refused.
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    const std::string_view name = std::string_view(line).substr(0, eq);
    const std::string_view value = std::string_view(line).substr(eq + 1);
    using C = SpeechChoices;
    if (name == "voice") {
        // A voice inside the program; the speech service is chosen by VOXLINE_VOICE.
        const auto v = voice::parseVoiceName(value);
        if (!v || v->engine == voice::VoiceEngine::Speechd) return false;
        // The text is kept as written; voiceSettingsInForce parses it again when the voice is
        // needed.
        c.voice = value;
        return true;
    }
    if (name == "rate") return voice::wholeNumber(value, C::minRate, C::maxRate, c.rate);
    if (name == "volume") return voice::wholeNumber(value, C::minVolume, C::maxVolume, c.volume);
    if (name == "predict") return voice::wholeNumber(value, 0, 1, c.predict);
    // An unknown name fails like a bad value, and so makes readChoices drop the whole file.
    return false;
}

// A variable set to an empty text counts as not set.
bool setInEnvironment(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

// The file counts as a whole or not at all: one bad line gives up the values of the good ones too.
// found is true once the lines were read, even if they prove damaged, and false when the file is
// missing or unreadable.
SpeechChoices readChoices(const std::filesystem::path& path, std::vector<std::string>& problems,
                          bool& found) {
    found = false;
    const std::string name = path.filename().string();
    std::vector<std::string> lines;
    try {
        lines = readLineFile(path);
    } catch (const FileNotFound&) {
        // A missing file is no problem to report; the defaults simply hold.
        return {};
    } catch (const FileReadError& e) {
        // Left as it is: a file that cannot be read is not replaced either.
        problems.push_back(name + " cannot be read (" + e.what() +
                           "): the voice, its rate and volume and prediction take their defaults");
        return {};
    }
    found = true;
    SpeechChoices c;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Empty lines are skipped, and a name given twice keeps its last value.
        if (lines[i].empty() || takeLine(lines[i], c)) continue;
        problems.push_back(name + " is damaged at line " + std::to_string(i + 1) +
                           ": the voice, its rate and volume and prediction take their defaults");
        // A fresh record, not c, which already holds the values of the lines before the bad one.
        return {};
    }
    return c;
}

void writeChoices(const std::filesystem::path& path, const SpeechChoices& c) {
    std::vector<std::string> lines = {"voice=" + c.voice, "rate=" + std::to_string(c.rate),
                                      "volume=" + std::to_string(c.volume)};
    // A negative value means that no choice was made. The line is left out, since takeLine allows
    // only 0 to 1 there.
    if (c.predict >= 0) lines.push_back("predict=" + std::to_string(c.predict));
    writeLineFile(path, lines);
}

ChoiceOverrides choiceOverridesFromEnvironment() {
    // A value the voice cannot take is named at the start and gives way to the file's.
    ChoiceOverrides o;
    const voice::VoiceSettingsRead env = voice::voiceSettingsFromEnvironment();
    const std::string& problem = env.problem;
    // The environment holds a value only when its variable is set and the problem text does not
    // name it.
    o.voice =
        setInEnvironment("VOXLINE_VOICE") && problem.find("VOXLINE_VOICE") == std::string::npos;
    o.rate = setInEnvironment("VOXLINE_RATE") && problem.find("VOXLINE_RATE") == std::string::npos;
    o.volume =
        setInEnvironment("VOXLINE_VOLUME") && problem.find("VOXLINE_VOLUME") == std::string::npos;
    const char* p = std::getenv("VOXLINE_PREDICT");
    o.predict = p != nullptr && (std::string_view(p) == "0" || std::string_view(p) == "1");
    return o;
}

// Starts from the environment's settings and lays the file's values over those that are not fixed.
voice::VoiceSettings voiceSettingsInForce(const ChoicesInForce& c) {
    voice::VoiceSettings s = voice::voiceSettingsFromEnvironment().settings;
    if (!c.fixed.voice) {
        // A name that does not parse leaves engine, module and voice as they were; one that does
        // replaces all three together.
        if (const auto name = voice::parseVoiceName(c.file.voice)) {
            s.engine = name->engine;
            s.module = name->module;
            s.voice = name->voice;
        }
    }
    if (!c.fixed.rate) s.rate = c.file.rate;
    if (!c.fixed.volume) s.volume = c.file.volume;
    return s;
}

bool predictionInForce(const ChoicesInForce& c, const std::filesystem::path& predictSetting,
                       std::vector<std::string>& problems) {
    // With nothing fixed, a stored 0 answers false and 1 answers true; otherwise predictionWanted
    // decides.
    if (!c.fixed.predict && c.file.predict >= 0) return c.file.predict == 1;
    return predictionWanted(predictSetting, problems);
}

}  // namespace voxline
