// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The headless platform: a scripted keyboard, a clock the test advances, a recording speaker
// and speech link, and files in a fresh temporary directory.
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform.hpp"
#include "core/session.hpp"
#include "support/key_notation.hpp"
#include "support/test_files.hpp"

namespace voxline::testing {

// Thrown when the program waits for a key and the script has none left. Not a std::exception,
// so that the program's error routing lets it through to the test.
struct ScriptEnded {};

class FakeClock : public Clock {
  public:
    std::int64_t nowMs() override { return now; }
    TimeOfDay timeOfDay() override;
    void advance(std::int64_t ms) { now += ms; }
    std::int64_t now = 0;
    std::int64_t timeOfDayStartSeconds = 9 * 3600;  // the clock reads 09:00:00 at time 0
};

// Delivers one stroke each time the program waits for input; a pause lets virtual time pass.
class ScriptKeySource : public KeySource {
  public:
    explicit ScriptKeySource(FakeClock& clock) : clock_(clock) {}
    void type(std::string_view notation);
    // The keys arrive all in one read, as a paste or a flood does.
    void burst(std::string_view notation);
    void probe(std::function<void()> f);
    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override;
    bool reportsReleases() const override { return releases; }
    bool exhausted() const { return strokes_.empty(); }
    // What is left of the script, for a message: "3 steps left, the first a probe".
    std::string leftOver() const;
    bool releases = true;  // false: a terminal that cannot report key releases
    int looks = 0;         // calls that asked only for what was already there

  private:
    FakeClock& clock_;
    std::deque<Stroke> strokes_;
};

struct Tone {
    int hz = 0;  // 0 for the standard beep
    double ticks = 0;
    bool operator==(const Tone&) const = default;
};

class RecordingSpeaker : public Speaker {
  public:
    void tone(int hz, double ticks) override { tones.push_back({hz, ticks}); }
    void beep() override { tones.push_back({0, 0}); }
    int beeps() const;
    int count(int hz) const;
    std::vector<Tone> tones;
};

class RecordingSpeechLink : public SpeechLink {
  public:
    void open(const PortSetting& setting) override;
    void send(std::string_view bytes) override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    std::string voiceName() const override { return opened ? voice : ""; }
    std::vector<std::string> voiceNames() override {
        return opened ? voices : std::vector<std::string>();
    }
    std::string chooseVoice(const voice::VoiceSettings& settings) override;
    void stopSpeaking() override { ++stops; }

    bool opened = false;
    std::vector<PortSetting> opens;
    std::vector<std::string> sent;
    // Failures to simulate: the synthesizer switched off, or the port missing.
    int timeoutsOnOpen = 0;
    int timeoutsOnSend = 0;
    bool unavailable = false;
    std::string voice;  // the name of the voice it stands for; empty for a hardware synthesizer
    std::vector<std::string> voices;            // the voices it offers
    std::vector<voice::VoiceSettings> choices;  // every chooseVoice, in order
    std::string refusal;                        // what chooseVoice answers; empty takes it
    int stops = 0;
};

// Records each run; a test sets what the next runs report.
class NullShell : public Shell {
  public:
    std::string run(std::string_view heading) override {
        headings.emplace_back(heading);
        return problem;
    }
    std::vector<std::string> headings;
    std::string problem;
};

// One program run on the headless platform.
class Headless {
  public:
    Headless();

    // Queues keys in the notation of key_notation.hpp.
    Headless& type(std::string_view notation) {
        source.type(notation);
        return *this;
    }
    // Queues keys that arrive all in one read.
    Headless& burst(std::string_view notation) {
        source.burst(notation);
        return *this;
    }
    // Runs f when the program next waits for input after the keys typed so far.
    Headless& probe(std::function<void()> f) {
        source.probe(std::move(f));
        return *this;
    }
    // Runs the program with the given arguments until it ends (returns its status) or waits
    // for a key the script does not have (returns nothing). The session stays for inspection.
    // The test fails when the program ended before it reached every key and probe of the
    // script: a probe that never ran has checked nothing.
    std::optional<int> run(const std::vector<std::string>& args = {});
    // The same run without that check, for scripts that may end early by design (random play).
    std::optional<int> play(const std::vector<std::string>& args = {});

    std::string row(int r) const { return screen.rowText(r); }
    // Row r without its trailing blanks.
    std::string text(int r) const;
    std::string file(const std::string& name) const;
    bool fileExists(const std::string& name) const;
    void writeFile(const std::string& name, const std::string& content) const;
    // Writes the three files of a run that has been here before, with the given settings.
    void writeStandardFiles(const std::string& portConfirmed = "1", const std::string& hand = "L");

    TempDir dir;
    FakeClock clock;
    ScriptKeySource source{clock};
    TextScreen screen;
    Keyboard keyboard{source, clock};
    RecordingSpeaker speaker;
    RecordingSpeechLink link;
    NullShell shell;
    Platform platform;
    Session session;
};

}  // namespace voxline::testing
