// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with the built-in voice on SDL's disk driver, in a kitty-like terminal: the
// configuration screen's voice and rate steps heard as samples, Choices.cfg kept on SIGTERM,
// and PAUSE silencing a long line at once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/disk_audio.hpp"
#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;

constexpr int waitMs = 15000;  // generous: only a failing test waits this long

PtyOptions program(const TempDir& dir) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.terminal = testing::TerminalKind::Kitty;
    o.env = {
        {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir.path() / "sound.raw").string()},
        {"VOXLINE_COM1", ""},        {"VOXLINE_VOICE", ""},
        {"VOXLINE_RATE", ""},        {"VOXLINE_VOLUME", ""}};
    return o;
}

// A folder used before, with key clicks off, so that only the voice is heard.
void silentFolder(const TempDir& dir) {
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
}

std::vector<std::int16_t> soundOf(const TempDir& dir) {
    const std::string bytes = testing::bytesOf(dir.path() / "sound.raw");
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::copy_n(bytes.data(), v.size() * 2, reinterpret_cast<char*>(v.data()));
    return v;
}

bool loud(std::int16_t s) {
    return s > 300 || s < -300;
}

// From the first loud sample after `from` to the last one: how long a sound lasted.
std::size_t soundLength(const std::vector<std::int16_t>& v, std::size_t from) {
    const auto first = std::find_if(v.begin() + static_cast<long>(from), v.end(), loud);
    if (first == v.end()) return 0;
    const auto last = std::find_if(v.rbegin(), v.rend(), loud).base();
    return static_cast<std::size_t>(last - first);
}

std::size_t loudCount(const std::vector<std::int16_t>& v) {
    return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), loud));
}

// Reads the terminal until the sound file has stopped growing in loud samples for quietMs.
void waitForSilence(PtyProcess& p, const TempDir& dir, int quietMs) {
    std::size_t last = loudCount(soundOf(dir));
    auto since = std::chrono::steady_clock::now();
    const auto end = since + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < end) {
        p.readFor(20);
        const std::size_t now = loudCount(soundOf(dir));
        if (now != last) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(quietMs)) {
            return;
        }
    }
}

// Reads the program's output while waiting for a sound, which comes with no output of its own.
bool heardWithin(PtyProcess& p, const std::function<bool()>& done) {
    return testing::eventually(
        [&] {
            p.readFor(10);
            return done();
        },
        std::chrono::milliseconds(waitMs));
}

bool loudWithin(PtyProcess& p, const TempDir& dir, std::size_t atLeast) {
    return heardWithin(p, [&] { return loudCount(soundOf(dir)) >= atLeast; });
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// Each step on the configuration screen says the sample in what was chosen: a new voice, then
// a faster rate, which says the same sample in fewer samples. A stop signal keeps the choice.
TEST(VoiceChoicesProgram, EachStepSpeaksTheSampleAndAStopSignalKeepsTheChoice) {
    TempDir dir;
    silentFolder(dir);
    PtyProcess p(program(dir));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f1><f2>");
    ASSERT_TRUE(p.waitForText("Voice  espeak:en", waitMs)) << p.screen().dump();
    EXPECT_NE(p.screen().rowText(20).find("Rate   175 wpm"), std::string::npos);
    EXPECT_EQ(loudCount(soundOf(dir)), 0u);

    p.type("<right>");
    ASSERT_TRUE(loudWithin(p, dir, 2000)) << "no sample after the voice step";
    ASSERT_TRUE(p.readUntil(
        [&] { return p.screen().rowText(19).find("espeak:en ") == std::string::npos; }, waitMs))
        << p.screen().dump();
    waitForSilence(p, dir, 600);
    std::string row19 = p.screen().rowText(19);
    const std::size_t at = row19.find("espeak:");
    ASSERT_NE(at, std::string::npos) << row19;
    std::string voice = row19.substr(at);
    voice.erase(voice.find_last_not_of(' ') + 1);
    const std::size_t afterVoice = soundOf(dir).size();
    const std::size_t voiceSample = soundLength(soundOf(dir), 0);

    // Each step is heard to its end before the next: a new step cuts the sample before short.
    p.type("<down>");
    for (int step = 0; step < 3; ++step) {
        p.type("<right>");
        waitForSilence(p, dir, 600);
    }
    const std::size_t beforeLast = std::max(afterVoice, soundOf(dir).size());
    p.type("<right>");
    ASSERT_TRUE(p.waitForText("Rate   275 wpm", waitMs)) << p.screen().dump();
    waitForSilence(p, dir, 600);
    const std::size_t fasterSample = soundLength(soundOf(dir), beforeLast);
    ASSERT_GT(fasterSample, 0u) << "no sample after the rate steps";
    // 275 words a minute against 175: the sample takes about 175/275 of the time.
    EXPECT_LT(fasterSample, voiceSample * 85 / 100) << voiceSample << " then " << fasterSample;

    p.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    EXPECT_EQ(testing::bytesOf(dir.path() / "Choices.cfg"),
              testing::crlfLines({"voice=" + voice, "rate=275", "volume=100"}));
}

// PAUSE during a long line: the samples stop, the line queued after it is dropped, the screen
// stays as it was, and ENTER says the line on the screen again.
TEST(VoiceChoicesProgram, PauseSilencesALongLineAtOnceAndEnterSpeaksAgain) {
    TempDir dir;
    silentFolder(dir);
    PtyProcess p(program(dir));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    // Some fifteen seconds of speech, and the same again queued behind it by a second ENTER.
    std::string line;
    for (int i = 0; i < 4; ++i)
        line += "one two three four five six seven eight nine ten eleven twelve ";
    p.type(line);
    ASSERT_TRUE(p.readUntilQuiet(300, waitMs)) << p.screen().dump();
    p.type("<enter><enter>");
    ASSERT_TRUE(loudWithin(p, dir, 4000));
    std::vector<std::string> before;
    for (int r = 1; r <= 25; ++r) before.push_back(p.screen().rowText(r));
    p.type("<pause>");
    // What the device was handed by the time the key is surely read; nothing loud after it.
    p.readFor(400);
    const std::size_t atStop = loudCount(soundOf(dir));
    p.readFor(1500);
    const std::size_t later = loudCount(soundOf(dir));
    EXPECT_EQ(later, atStop) << "the voice went on after PAUSE";
    EXPECT_LT(atStop, 22050u * 4) << "the long line was heard well past PAUSE";
    std::vector<std::string> after;
    for (int r = 1; r <= 25; ++r) after.push_back(p.screen().rowText(r));
    EXPECT_EQ(after, before);

    // The device may have been let go in the silence: the disk driver then starts its file
    // again, so what ENTER says is counted in the file as it is now.
    const std::size_t sizeBefore = soundOf(dir).size();
    p.type("<enter>");
    EXPECT_TRUE(heardWithin(p, [&] {
        const std::vector<std::int16_t> now = soundOf(dir);
        const std::size_t from = now.size() >= sizeBefore ? sizeBefore : 0;
        return std::count_if(now.begin() + static_cast<long>(from), now.end(), loud) > 4000;
    })) << "ENTER said nothing after PAUSE";
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

}  // namespace
}  // namespace voxline
