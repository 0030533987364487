// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/headless.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "app/program.hpp"
#include "platform/errors.hpp"

#ifdef VOXLINE_HEADLESS_GTEST
#include <gtest/gtest.h>
#endif

namespace voxline::testing {

namespace {
// No test plays through real speakers, also when the test program is run by hand rather than
// by ctest; a test that wants another driver sets it itself.
const bool silentAudio = [] { return ::setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();
}  // namespace

// Derived from the virtual time, with part seconds dropped and midnight wrapped: starting at
// 09:00:00, a now of 54,000,000 ms (15 hours) makes 86400 seconds and reads 00:00:00.
TimeOfDay FakeClock::timeOfDay() {
    const std::int64_t total = (timeOfDayStartSeconds + now / 1000) % 86400;
    return TimeOfDay{static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60),
                     static_cast<int>(total % 60)};
}

void ScriptKeySource::type(std::string_view notation) {
    for (Stroke& s : parseKeys(notation)) strokes_.push_back(std::move(s));
}

void ScriptKeySource::burst(std::string_view notation) {
    Stroke all;
    for (Stroke& s : parseKeys(notation)) {
        // Thrown before anything is queued, so a refused burst leaves the script as it was.
        if (s.pauseMs > 0) throw std::invalid_argument("a burst of keys cannot hold a pause");
        all.events.insert(all.events.end(), s.events.begin(), s.events.end());
    }
    // An empty notation still queues a stroke; it ends one wait with no events.
    strokes_.push_back(std::move(all));
}

void ScriptKeySource::probe(std::function<void()> f) {
    Stroke s;
    s.probe = std::move(f);
    strokes_.push_back(std::move(s));
}

void ScriptKeySource::waitEvents(std::vector<KeyEvent>& out, int timeoutMs) {
    // A key is typed only while the program waits for one: a poll finds nothing new.
    if (timeoutMs == 0) {
        // A poll is counted and takes no step of the script, nor does it pass time or write the
        // screen.
        ++looks;
        return;
    }
    // Where a front-end would write the screen.
    screenWritten();
    // What remains of this wait; several pauses in a row may draw on it.
    std::int64_t left = timeoutMs;  // negative: no limit
    while (!strokes_.empty()) {
        Stroke& s = strokes_.front();
        if (s.probe) {
            // The probe is moved out and its step removed before it runs, because s refers into
            // the queue. A probe may therefore queue more keys, which go to the end of the script.
            auto f = std::move(s.probe);
            strokes_.pop_front();
            f();
            continue;
        }
        if (s.pauseMs > 0) {
            // A pause longer than the wait is split: with 500 ms of pause and 200 ms left, the
            // clock moves 200, the step keeps 300 for the next wait, and this one returns without
            // events. A wait with no limit passes the whole pause at once.
            if (left >= 0 && s.pauseMs > left) {
                clock_.advance(left);
                s.pauseMs -= static_cast<int>(left);
                return;
            }
            const int pauseMs = s.pauseMs;
            clock_.advance(pauseMs);
            strokes_.pop_front();  // s is gone from here on
            if (left >= 0) {
                // A pause of 200 ms in a wait of 500 leaves 300 for the steps after it.
                left -= pauseMs;
                if (left == 0) return;  // the wait's time is over
            }
            continue;
        }
        // One stroke ends the wait, whatever time it had left, and the clock does not move for it.
        // Events are added to out, which is not cleared here.
        for (const KeyEvent& e : s.events) out.push_back(e);
        strokes_.pop_front();
        return;
    }
    // With the script empty, a wait without limit could never end, so it leaves through the
    // exception that play() catches; a timed wait just runs out.
    if (timeoutMs < 0) throw ScriptEnded{};
    clock_.advance(left);
}

std::string ScriptKeySource::leftOver() const {
    if (strokes_.empty()) return "nothing left";
    const Stroke& s = strokes_.front();
    // A probe is looked for before a pause, the order in which waitEvents() treats a step.
    std::string first = s.probe ? "a probe"
                        : s.pauseMs > 0
                            ? "a pause of " + std::to_string(s.pauseMs) + " ms"
                            : "a key stroke of " + std::to_string(s.events.size()) + " events";
    return std::to_string(strokes_.size()) + " steps left, the first " + first;
}

int RecordingSpeaker::beeps() const {
    // beep() records a tone of 0 Hz, so those are the ones to count.
    return count(0);
}

int RecordingSpeaker::count(int hz) const {
    int n = 0;
    for (const Tone& t : tones) n += (t.hz == hz);
    return n;
}

void RecordingSpeechLink::open(const PortSetting& setting) {
    // Recorded before any failure, so opens also holds the attempts that did not succeed.
    opens.push_back(setting);
    // A missing port comes first and uses up none of the timeouts.
    if (unavailable) throw DeviceUnavailable("port not present", "No such file or directory");
    if (timeoutsOnOpen > 0) {
        --timeoutsOnOpen;
        throw DeviceTimeout("synthesizer does not answer");
    }
    opened = true;
}

void RecordingSpeechLink::send(std::string_view bytes) {
    if (!opened) throw std::logic_error("send on a closed link");
    // Each timeout is used up by one call: with 2 set, two sends throw and the third is recorded.
    // Bytes that timed out do not appear in sent.
    if (timeoutsOnSend > 0) {
        --timeoutsOnSend;
        throw DeviceTimeout("synthesizer does not answer");
    }
    sent.emplace_back(bytes);
}

std::string RecordingSpeechLink::chooseVoice(const voice::VoiceSettings& settings) {
    choices.push_back(settings);
    // The name changes only when the choice is taken and there was a name before; an empty one
    // stays empty, as for a hardware synthesizer.
    if (refusal.empty() && !voice.empty()) voice = voice::voiceNameText(settings);
    return refusal;
}

// Members are built in the order the class declares them, so platform must stay after the devices
// it is given, and session after platform.
Headless::Headless()
    : platform{screen, keyboard, clock, speaker, link, shell, dir.path()}, session(platform) {}

std::optional<int> Headless::run(const std::vector<std::string>& args) {
    std::optional<int> status = play(args);
    // A run that ended by ScriptEnded has an empty script and passes; this catches a program that
    // ended by itself with steps still queued.
    if (!source.exhausted()) {
        const std::string why = "the program ended (status " + std::to_string(status.value_or(-1)) +
                                ") before its script was used up: " + source.leftOver();
#ifdef VOXLINE_HEADLESS_GTEST
        // Marks the test as failed but goes on, so the caller still gets the status.
        ADD_FAILURE() << why;
#else
        throw std::logic_error(why);
#endif
    }
    return status;
}

std::optional<int> Headless::play(const std::vector<std::string>& args) {
    try {
        return runVoxline(session, args);
    } catch (const ScriptEnded&) {
        return std::nullopt;
    }
}

std::string Headless::text(int r) const {
    std::string t = row(r);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

std::string Headless::file(const std::string& name) const {
    return bytesOf(dir.path() / name);
}

bool Headless::fileExists(const std::string& name) const {
    return std::filesystem::exists(dir.path() / name);
}

void Headless::writeFile(const std::string& name, const std::string& content) const {
    put(dir.path() / name, content);
}

void Headless::writeStandardFiles(const std::string& portConfirmed, const std::string& hand) {
    // The qualifier is needed: the bare name would find this member, which hides the free
    // function.
    testing::writeStandardFiles(dir.path(), portConfirmed, hand);
}

}  // namespace voxline::testing
