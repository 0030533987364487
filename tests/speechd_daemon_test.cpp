// SPDX-License-Identifier: GPL-3.0-or-later
// speech-dispatcher itself as the voice: the real daemon, started by the test in a folder of
// its own with the espeak-ng module, its sound caught in a file by ALSA's file plugin.
#include "support/speechd_daemon.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/speechd/speechd_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/disk_audio.hpp"
#include "support/pty_process.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using speechd::SpeechdSpeechLink;
using testing::eventually;
using testing::loudSamples;
using testing::ScopedEnv;
using testing::SpeechdDaemon;

constexpr auto bound = std::chrono::seconds(20);  // generous: only a failing test waits this long

voice::VoiceSettings espeakModule() {
    voice::VoiceSettings s;
    s.engine = voice::VoiceEngine::Speechd;
    s.module = "espeak-ng";
    s.voice.clear();
    return s;
}

// The lengths of the stretches of sound that more than a tenth of a second of silence parts
// (at 22,050 samples a second): one line each, as no line here has a pause of its own.
std::vector<std::size_t> bursts(const std::vector<std::int16_t>& v) {
    constexpr std::size_t gap = 2205;
    std::vector<std::size_t> out;
    std::size_t start = 0, quiet = gap;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == 0) {
            if (++quiet == gap) out.push_back(i + 1 - gap - start);
            continue;
        }
        if (quiet >= gap) start = i;
        quiet = 0;
    }
    if (quiet < gap) out.push_back(v.size() - quiet - start);
    return out;
}

#define REQUIRE_DAEMON(d) \
    VOXLINE_REQUIRE((d).problem().empty(), "speech-dispatcher: " << (d).problem())

// Each line alone, then all of them queued at once: the daemon's sound is the lines alone, one
// after the other, each whole. A line cut short or spoken over the one before would change it.
TEST(SpeechdDaemon, EachLineIsSpokenWholeAndInOrderBeforeTheNextBegins) {
    SpeechdDaemon daemon;
    REQUIRE_DAEMON(daemon);
    ScopedEnv address("SPEECHD_ADDRESS", daemon.address());
    const std::vector<std::string> lines = {"yes", "good morning to you all", "no thank you"};
    SpeechdSpeechLink link(espeakModule());
    link.open(portSettingByNumber(9));
    std::vector<std::int16_t> alone;
    for (const std::string& line : lines) {
        const std::size_t before = daemon.samples().size();
        link.send(line + "\r");
        ASSERT_TRUE(link.waitUntilSpoken(bound)) << line;
        const std::vector<std::int16_t> all = daemon.samples();
        const std::vector<std::int16_t> heard(all.begin() + before, all.end());
        EXPECT_GT(loudSamples(heard), 2000u) << "\"" << line << "\" was not heard";
        alone.insert(alone.end(), heard.begin(), heard.end());
    }
    const std::size_t before = daemon.samples().size();
    for (const std::string& line : lines) link.send(line + "\r");
    ASSERT_TRUE(link.waitUntilSpoken(bound));
    const std::vector<std::int16_t> all = daemon.samples();
    const std::vector<std::int16_t> together(all.begin() + before, all.end());
    // Three bursts of sound, the lines' own in their order, each as long as alone give or take
    // the tail of a device buffer (the daemon opens the device for every line).
    const std::vector<std::size_t> a = bursts(alone), t = bursts(together);
    ASSERT_EQ(a.size(), lines.size());
    ASSERT_EQ(t.size(), a.size()) << "the lines queued at once did not sound one after the other";
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(static_cast<double>(t[i]), static_cast<double>(a[i]), a[i] * 0.03)
            << "\"" << lines[i] << "\"";
}

// stopSpeaking() during a long line: the daemon's sound stops, the line queued behind is
// dropped, the link stays open and the next line is heard; a rate chosen during the run
// makes the same line shorter.
TEST(SpeechdDaemon, AStopCancelsTheLineAndTheQueueAndAChosenRateIsHeard) {
    SpeechdDaemon daemon;
    REQUIRE_DAEMON(daemon);
    ScopedEnv address("SPEECHD_ADDRESS", daemon.address());
    SpeechdSpeechLink link(espeakModule());
    link.open(portSettingByNumber(9));
    std::string line;
    for (int i = 0; i < 8; ++i) line += "one two three four five six seven eight nine ten ";
    // The line alone, whole: the daemon renders faster than it would play.
    link.send(line + "\r");
    ASSERT_TRUE(link.waitUntilSpoken(std::chrono::seconds(60)));
    const std::size_t whole = loudSamples(daemon.samples());
    link.send(line + "\r" + line + "\r");
    ASSERT_TRUE(eventually([&] { return loudSamples(daemon.samples()) > whole + 4000; }, bound));
    link.stopSpeaking();
    EXPECT_TRUE(link.waitUntilSpoken(std::chrono::seconds(2))) << "the queue was not dropped";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::size_t atStop = loudSamples(daemon.samples());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(loudSamples(daemon.samples()), atStop) << "the daemon spoke on after the stop";
    // The daemon renders far faster than it plays, so the line may be whole by the stop; the
    // one queued behind it is never heard.
    EXPECT_LT(atStop - whole, whole * 3 / 2) << "the line queued behind was heard";

    auto heard = [&](const std::string& text) {
        const std::size_t before = daemon.samples().size();
        link.send(text + "\r");
        EXPECT_TRUE(link.waitUntilSpoken(bound));
        const std::vector<std::int16_t> all = daemon.samples();
        return bursts(
            std::vector<std::int16_t>(all.begin() + static_cast<long>(before), all.end()));
    };
    const std::vector<std::size_t> normal = heard("good morning to you all");
    ASSERT_EQ(normal.size(), 1u) << "the line after the stop was not heard";
    voice::VoiceSettings fast = espeakModule();
    fast.rate = 400;
    EXPECT_EQ(link.chooseVoice(fast), "");
    const std::vector<std::size_t> quick = heard("good morning to you all");
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_LT(quick[0], normal[0] * 3 / 4);
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// The program with speech-dispatcher as COM1's voice: a typed line is heard; after the daemon
// dies, the next line finds it gone and says so, as a synthesizer that does not answer.
TEST(SpeechdDaemon, ALineTypedIsHeardAndADaemonKilledMidRunIsSynthesizerNotDetected) {
    SpeechdDaemon daemon;
    REQUIRE_DAEMON(daemon);
    testing::TempDir dir;
    testing::writeStandardFiles(dir.path());
    testing::PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"SDL_AUDIODRIVER", "dummy"},
             {"VOXLINE_COM1", ""},
             {"VOXLINE_VOICE", "speechd:espeak-ng"},
             {"SPEECHD_ADDRESS", daemon.address()}};
    testing::PtyProcess p(o);
    const int waitMs = 20000;
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    EXPECT_EQ(loudSamples(daemon.samples()), 0u);
    p.type("hello there<enter>");
    // Only the daemon's sound changes: the program's output is read meanwhile.
    EXPECT_TRUE(eventually(
        [&] {
            p.readFor(10);
            return loudSamples(daemon.samples()) > 2000;
        },
        bound))
        << "the typed line never reached the daemon's sound output";
    // The configuration screen names the voice beside its box, and the variable that holds it,
    // in the 25 columns there.
    p.type("<f1><f2>");
    ASSERT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("VOXLINE_VOICE speechd:es", waitMs)) << p.screen().dump();
    p.type("<esc>");
    daemon.kill();
    p.type("are you there<enter>");
    ASSERT_TRUE(p.waitForText("Synthesizer not detected", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("(Press any Key)", waitMs)) << p.screen().dump();
    p.type(" ");
    ASSERT_TRUE(
        p.waitForText("Enter which Com port your synthesizer is on, 1 or 2 (X to exit): ", waitMs))
        << p.screen().dump();
    p.type("x");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

}  // namespace
}  // namespace voxline
