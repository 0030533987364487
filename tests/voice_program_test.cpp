// SPDX-License-Identifier: GPL-3.0-or-later
// The real program with the built-in voice and the sound card, on a pseudo-terminal, with
// SDL's disk driver writing what the sound device is handed to a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/audio/square_tone.hpp"
#include "support/disk_audio.hpp"
#include "support/pty_process.hpp"
#include "support/pulse_server.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long

// The program in a folder used before, COM1 left to its default, the sound output on the
// given SDL driver; the disk driver writes to sound.raw in the folder.
PtyOptions withSound(const TempDir& dir, const std::string& driver,
                     std::vector<std::string> args = {}) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = std::move(args);
    o.workDir = dir.path();
    o.env = {{"SDL_AUDIODRIVER", driver},
             {"SDL_DISKAUDIOFILE", (dir.path() / "sound.raw").string()},
             {"VOXLINE_COM1", ""}};
    return o;
}

std::vector<std::int16_t> soundOf(const TempDir& dir) {
    const std::string bytes = testing::bytesOf(dir.path() / "sound.raw");
    std::vector<std::int16_t> v(bytes.size() / 2);
    std::copy_n(bytes.data(), v.size() * 2, reinterpret_cast<char*>(v.data()));
    return v;
}

// Samples that are neither silence nor a tone at full height: the voice.
std::size_t speechSamples(const std::vector<std::int16_t>& v) {
    return static_cast<std::size_t>(std::count_if(v.begin(), v.end(), [](std::int16_t s) {
        return (s > 300 || s < -300) && s != audio::SquareTone::amplitude &&
               s != -audio::SquareTone::amplitude;
    }));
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

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST(VoiceProgram, ALineIsSpokenThroughTheSoundCardAfterItsClicks) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    PtyProcess p(withSound(dir, "disk"));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    EXPECT_EQ(speechSamples(soundOf(dir)), 0u);
    p.type("hello there");
    // The key clicks go to the sound card: 600 Hz for 0.2 ticks.
    const auto click = testing::squareWave(600, 0.2, audio::SquareTone::amplitude);
    EXPECT_TRUE(
        heardWithin(p, [&] { return testing::contains(testing::sounding(soundOf(dir)), click); }));
    p.type("<enter>");
    // Half a second of speech is heard.
    EXPECT_TRUE(heardWithin(p, [&] { return speechSamples(soundOf(dir)) > 11025; }));
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// SDL's disk driver announces itself on stderr each time the device opens. Here it opens again
// at the line sent after the device went away (it cannot write /dev/full), long after the
// screen was drawn.
TEST(VoiceProgram, ALibraryMessageLateInTheRunNeverReachesTheScreen) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    PtyOptions o = withSound(dir, "disk");
    o.env.push_back({"SDL_DISKAUDIOFILE", "/dev/full"});
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.readFor(300);
    p.type("hello<enter>");
    p.readFor(300);
    p.type("again<enter>");
    // The device opens again at that ENTER, before the next key is read: a mark typed after it
    // shows on the screen after anything the opening wrote.
    p.type("zq");
    ASSERT_TRUE(p.waitForText("Zq", waitMs)) << p.screen().dump();
    EXPECT_EQ(p.output().find("CRITICAL"), std::string::npos) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs + 10000), 0));
}

// With the libraries' stderr kept off the screen, the program's own last words still reach the
// terminal, after it is restored.
TEST(VoiceProgram, TheExitMessageStillReachesTheTerminal) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    std::filesystem::remove(dir.path() / "Word.dic");
    // Exists, and reading it fails: the first page of the process's memory is not mapped.
    std::filesystem::create_symlink("/proc/self/mem", dir.path() / "Word.dic");
    PtyProcess p(withSound(dir, "disk"));
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 1));
    EXPECT_NE(p.screen().dump().find("VOXLINE stopped because of an error"), std::string::npos)
        << p.screen().dump();
    EXPECT_EQ(p.screen().dump().find("CRITICAL"), std::string::npos) << p.screen().dump();
}

// A sound device that stops taking samples: SDL's disk driver writing into a FIFO that is held
// open and never read. After F10 the lines still queued get their five seconds, the device is
// given a second to close, and the program ends.
TEST(VoiceProgram, AStalledSoundDeviceStillLetsTheProgramEndAfterF10) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    const std::string fifo = (dir.path() / "sound.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PtyOptions o = withSound(dir, "disk");
    o.env.push_back({"SDL_DISKAUDIOFILE", fifo});
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("hello there<enter>");
    p.readFor(2000);  // the FIFO's 64 KiB hold less than two seconds of sound
    p.type("<f10>");
    const auto f10 = std::chrono::steady_clock::now();
    const std::optional<int> status = p.waitExit(waitMs);
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - f10)
                            .count();
    EXPECT_TRUE(exitedWith(status, 0)) << "the program did not end\n" << p.screen().dump();
    // Five seconds for the queued speech, one for the close, and room for a loaded machine.
    EXPECT_LT(tookMs, 8000);
    EXPECT_EQ(testing::bytesOf(dir.path() / "Voxline.cfg"),
              testing::crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}));
    p.readFor(100);
    EXPECT_FALSE(p.screen().alternateScreen());
    ::close(reader);
}

bool quiet(std::int16_t s) {
    return s > -20 && s < 20;
}

// espeak-ng's own samples for a text, from its command with the README's defaults (voice "en",
// 175 words a minute, volume 100), 16-bit at 22,050 a second; the silence before and after the
// sound left out. Empty when the command failed.
// The command's samples whole, silences included; empty when it failed.
std::vector<std::int16_t> espeakCommand(const TempDir& dir, const std::string& text,
                                        int rate = 175) {
    const std::filesystem::path wav = dir.path() / "own.wav";
    const std::string command = "espeak-ng -v en -s " + std::to_string(rate) + " -a 100 -w '" +
                                wav.string() + "' '" + text + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    const std::string bytes = testing::bytesOf(wav);
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos) return {};
    std::vector<std::int16_t> v((bytes.size() - data - 8) / 2);
    std::copy_n(bytes.data() + data + 8, v.size() * 2, reinterpret_cast<char*>(v.data()));
    return v;
}

std::vector<std::int16_t> espeakOwn(const TempDir& dir, const std::string& text) {
    std::vector<std::int16_t> v = espeakCommand(dir, text);
    v.erase(std::find_if_not(v.rbegin(), v.rend(), quiet).base(), v.end());
    v.erase(v.begin(), std::find_if_not(v.begin(), v.end(), quiet));
    return v;
}

// The silence the command leaves after a text's last sound: its sentence-final pause.
std::size_t espeakEndPause(const TempDir& dir, const std::string& text) {
    const std::vector<std::int16_t> v = espeakCommand(dir, text);
    return static_cast<std::size_t>(std::find_if_not(v.rbegin(), v.rend(), quiet) - v.rbegin());
}

// The README: "At F10 the program gives the lines still queued up to five seconds to be heard".
// Four lines of well under a second each are entered one after the other, and F10 follows the
// last ENTER at once: at F10 the first is being heard and the last ones have not been begun
// (the sound output takes a second of speech ahead), and all of them fit in the five seconds.
// The voice ends each line with espeak-ng's own sentence-final pause, as its command does, so
// the lines are counted by their length: from its first sound to its last, what the sound
// device was handed lasts as long as espeak-ng's own sounds for the four lines together with
// the command's pause after each of the first three, and it begins with the first line's.
TEST(VoiceProgram, TheLinesQueuedAtF10AreAllHeard) {
    const std::vector<std::string> lines = {"good morning", "how are you", "lovely weather",
                                            "see you soon"};
    VOXLINE_REQUIRE(std::system("espeak-ng --version >/dev/null 2>&1") == 0,
                    "the espeak-ng command is not installed");
    TempDir dir;
    // Feedback "1" (Silent): no clicks mixed into the voice.
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
    std::vector<std::vector<std::int16_t>> own;
    std::size_t ownLength = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        own.push_back(espeakOwn(dir, lines[i]));
        ASSERT_GT(own.back().size(), 22050u / 4) << "espeak-ng made no sound for " << lines[i];
        ownLength += own.back().size();
        if (i + 1 < lines.size()) ownLength += espeakEndPause(dir, lines[i]);
    }

    PtyProcess p(withSound(dir, "disk"));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        p.type(lines[i]);
        std::string shown = lines[i];
        shown[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shown[0])));
        ASSERT_TRUE(p.waitForText(shown, waitMs)) << p.screen().dump();
        p.type(i + 1 < lines.size() ? "<enter>" : "<enter><f10>");
    }
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs + 10000), 0));

    std::vector<std::int16_t> heard = soundOf(dir);
    heard.erase(std::find_if_not(heard.rbegin(), heard.rend(), quiet).base(), heard.end());
    // A line is heard from its first sample at -50 dBFS or louder (32767 * 10^(-50/20) =
    // 103.6): the quieter lead before it is not played.
    const auto audible = [](std::int16_t s) { return s >= 104 || s <= -104; };
    heard.erase(heard.begin(), std::find_if(heard.begin(), heard.end(), audible));
    const auto ownStart = std::find_if(own[0].begin(), own[0].end(), audible);
    const std::size_t opening = 2000;
    ASSERT_GE(heard.size(), opening);
    ASSERT_GE(static_cast<std::size_t>(own[0].end() - ownStart), opening);
    EXPECT_TRUE(std::equal(ownStart, ownStart + opening, heard.begin()))
        << "the sound does not begin with \"" << lines[0] << "\"";
    // A twentieth either way, for the voice's small differences of timing from one line to the
    // next; the shortest line is more than a quarter of the whole.
    EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(ownLength),
                static_cast<double>(ownLength) / 20)
        << "samples heard, against espeak-ng's own for the four lines";
}

// Lines queued at F10 that would take far longer than the five seconds the program gives them:
// the first is heard, and the program ends within the five seconds, whichever built-in voice
// speaks.
TEST(VoiceProgram, LinesQueuedAtF10PastTheirFiveSecondsEndTheProgramWithinThem) {
    using namespace std::chrono;
    const std::string line = "we will meet at noon by the river and walk home together slowly";
    for (const char* voice : {"espeak:en", "flite:cmu_us_slt"}) {
        SCOPED_TRACE(voice);
        TempDir dir;
        testing::put(dir.path() / "Voxline.cfg",
                     testing::crlfLines({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}));
        testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
        testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
        PtyOptions o = withSound(dir, "disk");
        o.env.push_back({"VOXLINE_VOICE", voice});
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        // Four lines of some four seconds each.
        std::string keys;
        for (int i = 0; i < 4; ++i) keys += line + "<enter>";
        p.type(keys);
        ASSERT_TRUE(heardWithin(p, [&] { return speechSamples(soundOf(dir)) > 2000; }))
            << "the first line was not heard";
        const auto f10 = steady_clock::now();
        p.type("<f10>");
        const std::optional<int> status = p.waitExit(waitMs + 10000);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - f10);
        EXPECT_TRUE(exitedWith(status, 0));
        // The lines keep sounding for the five seconds, not dropped at F10, and the end comes
        // after them with what it takes besides on a loaded machine.
        EXPECT_GE(took, milliseconds(5000 - 250)) << took.count() << " ms from F10 to the end";
        EXPECT_LT(took, milliseconds(5000 + 2000)) << took.count() << " ms from F10 to the end";
    }
}

TEST(VoiceProgram, TonesSoundInTheDemonstrationToo) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    PtyProcess p(withSound(dir, "disk", {"/S"}));
    ASSERT_TRUE(p.waitForText("Press any key to continue", waitMs)) << p.screen().dump();
    p.type("<space>");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("a");
    const auto click = testing::squareWave(600, 0.2, audio::SquareTone::amplitude);
    EXPECT_TRUE(
        heardWithin(p, [&] { return testing::contains(testing::sounding(soundOf(dir)), click); }));
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// The clicks of keys typed on the user's sound server, each let go once its echo is written:
// every key is heard, SPACE with its own higher click, while the screen shows what was typed.
TEST(VoiceProgram, TheClicksOfTypedKeysAreHeardOnTheSoundServer) {
    VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
    // Every sample of the clicks is looked for in the recording.
    testing::PulseServer server(testing::PulseConfiguration::Bare,
                                testing::PulseServer::RenderedAhead::Kept);
    ASSERT_EQ(server.failure(), "");
    server.startRecording();
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    testing::put(dir.path() / "speech.txt", "");
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()}};
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    // Typed at once: the device set up in the background may not be ready yet, and the clicks
    // must not be lost for it.
    p.type("a<space>");
    ASSERT_TRUE(p.waitForText("A ", waitMs)) << p.screen().dump();
    const auto click = testing::squareWave(600, 0.2, audio::SquareTone::amplitude);
    const auto spaceClick = testing::squareWave(1500, 0.2, audio::SquareTone::amplitude);
    const auto bothHeard = [&] {
        const auto heard = testing::sounding(server.recorded());
        return testing::contains(heard, click) && testing::contains(heard, spaceClick);
    };
    // Which click is missing, how much was heard, and any note of the sound device.
    const auto whatWasHeard = [&] {
        const auto heard = testing::sounding(server.recorded());
        return "letter's click " + std::string(testing::contains(heard, click) ? "" : "not ") +
               "heard, SPACE's " + (testing::contains(heard, spaceClick) ? "" : "not ") +
               "heard; " + std::to_string(heard.size()) + " samples sounding\n" + p.screen().dump();
    };
    EXPECT_TRUE(heardWithin(p, bothHeard)) << whatWasHeard();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// A sound thread that falls behind the server, as on a busy machine, leaves the server's
// stream empty in the middle of a click; what comes after it is less than the server waits for
// before it plays again. The end of the click is heard at once all the same, not held back
// until the next sound.
TEST(VoiceProgram, AClickIsHeardWholeWhenTheSoundThreadFallsBehindTheServer) {
    VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
    testing::PulseServer server(testing::PulseConfiguration::Bare,
                                testing::PulseServer::RenderedAhead::Kept);
    ASSERT_EQ(server.failure(), "");
    server.startRecording();
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    testing::put(dir.path() / "speech.txt", "");
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    const char* asan = std::getenv("ASAN_OPTIONS");
    o.env = {{"VOXLINE_COM1", (dir.path() / "speech.txt").string()},
             {"LD_PRELOAD", VOXLINE_SLOW_SOUND_WRITES_PRELOAD},
             {"VOXLINE_TEST_SOUND_WRITE_STALL_MS", "30"},
             // The double comes before the sanitizer's library in a sanitizer build.
             {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("a");
    ASSERT_TRUE(p.waitForText("A", waitMs)) << p.screen().dump();
    const auto click = testing::squareWave(600, 0.2, audio::SquareTone::amplitude);
    EXPECT_TRUE(heardWithin(
        p, [&] { return testing::contains(testing::sounding(server.recorded()), click); }))
        << testing::sounding(server.recorded()).size() << " of the click's " << click.size()
        << " samples heard";
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// With key clicks on (the default) and a serial synthesizer, the sound device is set up while
// the program starts. A sound server that takes the connection and never answers holds that
// set-up for the client's two-second bound; the talk screen comes up without waiting for it,
// and the device's note follows on row 25 once it has answered.
TEST(VoiceProgram, ASoundServerThatNeverAnswersDoesNotHoldTheTalkScreen) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    const std::filesystem::path socketPath = dir.path() / "native";
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 8), 0);  // connections wait in the backlog, never answered
    PtyOptions o = withSound(dir, "pulseaudio");
    o.env.push_back({"PULSE_SERVER", "unix:" + socketPath.string()});
    o.env.push_back({"VOXLINE_COM1", (dir.path() / "speech.txt").string()});
    testing::put(dir.path() / "speech.txt", "");
    const auto start = std::chrono::steady_clock::now();
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    const auto upMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
    EXPECT_LT(upMs, 1500) << "the talk screen waited for the sound server";
    // The server goes: the waiting connection fails, and so does every later one.
    ::close(server);
    std::filesystem::remove(socketPath);
    p.type("hi");
    EXPECT_TRUE(p.waitForText("hi", waitMs)) << p.screen().dump();
    // The note is looked for after each key: keys are typed until the device has answered.
    bool told = false;
    for (int i = 0; i < 50 && !told; ++i) {
        p.type("x");
        told = p.waitForText("No sound device, tones are silent:", 200);
    }
    EXPECT_TRUE(told) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// The voice opens in the background. A sound server that is slow to answer (stopped for the
// while) holds neither the talk screen nor a line ENTERed meanwhile: the line waits and is heard
// once the server answers, once. PAUSE before then drops it, as it drops any queued line, and
// the next line is heard as usual; F10 before then ends the run with the line still heard, as a
// line queued at F10 is.
TEST(VoiceProgram, ALineEnteredBeforeTheVoiceIsReadyIsHeardOnceItIs) {
    VOXLINE_REQUIRE(testing::PulseServer::installed(), "pulseaudio is not installed");
    VOXLINE_REQUIRE(std::system("espeak-ng --version >/dev/null 2>&1") == 0,
                    "the espeak-ng command is not installed");
    TempDir dir;
    const std::size_t own = speechSamples(espeakOwn(dir, "hello"));
    ASSERT_GT(own, 2205u);
    struct Case {
        const char* name;
        const char* keysBeforeTheVoice;  // after the line's ENTER
        const char* keysAfter;
    };
    const Case cases[] = {{"ENTER alone", "", ""},
                          {"PAUSE after ENTER, then ENTER again", "<pause>", "<enter>"},
                          {"F10 after ENTER", "<f10>", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PulseServer server;
        ASSERT_EQ(server.failure(), "");
        server.startRecording();
        testing::writeStandardFiles(dir.path());
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.workDir = dir.path();
        o.env = {{"VOXLINE_COM1", ""}};
        o.terminal = testing::TerminalKind::Kitty;  // for PAUSE
        ASSERT_EQ(::kill(server.pid(), SIGSTOP), 0);
        PtyProcess p(o);
        const bool up = p.waitForText("Instant Talk Keys", 1500);
        if (up) p.type("hello<enter>");
        const bool echoed = up && p.waitForText("Hello", waitMs);
        if (echoed) p.type(c.keysBeforeTheVoice);
        p.readFor(200);  // the keys are surely read while the server is still stopped
        ::kill(server.pid(), SIGCONT);
        ASSERT_TRUE(up) << "the talk screen waited for the sound server\n" << p.screen().dump();
        ASSERT_TRUE(echoed) << p.screen().dump();
        p.type(c.keysAfter);
        EXPECT_TRUE(heardWithin(p, [&] { return speechSamples(server.recorded()) > own / 2; }));
        p.readFor(1500);  // a second saying would have begun by now
        EXPECT_LT(speechSamples(server.recorded()), own * 3 / 2) << "heard twice";
        if (std::string(c.keysBeforeTheVoice) != "<f10>") p.type("<f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    }
}

// A voice that cannot be had no longer holds the talk screen: it is told on row 25 once it is
// known, and lines sent meanwhile are not lost unsaid. The talk screen is up first.
void expectTalkScreenFirst(PtyProcess& p) {
    ASSERT_TRUE(p.readUntil(
        [&] {
            return p.shows("Instant Talk Keys") || p.shows("Press any key to continue") ||
                   p.shows("wrong com port set");
        },
        waitMs))
        << p.screen().dump();
    ASSERT_FALSE(p.shows("wrong com port set")) << p.screen().dump();
    // The sound device's note may have joined the notes of the start on a page of their own.
    if (p.shows("Press any key to continue")) p.type("<space>");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
}

bool row25Starts(PtyProcess& p, const std::string& start) {
    return p.screen().screenRowText(25).rfind(start, 0) == 0;
}

// A late note is looked for after each key: keys are typed until it stands on row 25.
bool lateNoteShown(PtyProcess& p, const std::string& start) {
    for (int i = 0; i < 50; ++i) {
        if (p.readUntil([&] { return row25Starts(p, start); }, 200)) return true;
        p.type("x");
    }
    return false;
}

// After the note: ENTER says that no port is open, the port dialog gives the reason again on a
// row of its own, and the program goes on and ends as usual.
void expectNoPortThenTheReasonAtThePortDialog(PtyProcess& p, const std::string& reason) {
    p.type("<enter>");
    EXPECT_TRUE(p.readUntil(
        [&] { return row25Starts(p, "No synthesizer port open - F1 then F2 to set one"); }, waitMs))
        << p.screen().dump();
    p.type("<f1><f2><f2>1<enter><enter><enter>");
    ASSERT_TRUE(p.waitForText("wrong com port set - press <ENTER> to revise", waitMs))
        << p.screen().dump();
    EXPECT_TRUE(p.waitForText(reason, waitMs)) << p.screen().dump();
    p.type("<enter>");
    EXPECT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
    p.type("<esc>");
    EXPECT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// No sound device, or a voice the engine does not have: the talk screen comes up, and the
// reason follows on row 25 (the sound device's own note before it, where it has one).
TEST(VoiceProgram, AVoiceThatCannotBeHadIsToldOnRow25AfterTheTalkScreen) {
    struct Case {
        const char* name;
        const char* driver;
        const char* voice;  // VOXLINE_VOICE, or nullptr
        const char* note;   // the start of row 25
        const char* reason;
    };
    const Case cases[] = {
        {"no sound device", "no-such-driver", nullptr,
         "No voice: no sound device: ", "no sound device: "},
        {"a voice the engine does not have", "dummy", "tlh-nosuch",
         "No voice: espeak-ng has no voice or language \"tlh-nosuch\"",
         "espeak-ng has no voice or language \"tlh-nosuch\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::writeStandardFiles(dir.path());
        PtyOptions o = withSound(dir, c.driver);
        if (c.voice) o.env.push_back({"VOXLINE_VOICE", c.voice});
        PtyProcess p(o);
        expectTalkScreenFirst(p);
        EXPECT_TRUE(lateNoteShown(p, c.note)) << p.screen().dump();
        expectNoPortThenTheReasonAtThePortDialog(p, c.reason);
    }
}

// A sound server that takes the connection and answers only when it goes away: a line ENTERed
// meanwhile waits for the voice; when the voice cannot be had, the note says the line was not
// spoken, as soon as it is known and without a key (on kitty, where row 25 holds no other note
// first), and the line stays on the screen for ENTER to say again once a port is set.
TEST(VoiceProgram, ALineWaitingForAVoiceThatCannotBeHadIsToldNotSpoken) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    const std::filesystem::path socketPath = dir.path() / "native";
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(server, 8), 0);  // connections wait in the backlog, never answered
    PtyOptions o = withSound(dir, "pulseaudio");
    o.env.push_back({"PULSE_SERVER", "unix:" + socketPath.string()});
    o.terminal = testing::TerminalKind::Kitty;
    PtyProcess p(o);
    expectTalkScreenFirst(p);
    p.type("hello<enter>");
    ASSERT_TRUE(p.waitForText("Hello", waitMs)) << p.screen().dump();
    ::close(server);
    std::filesystem::remove(socketPath);
    EXPECT_TRUE(p.readUntil(
        [&] { return row25Starts(p, "Line not spoken, no voice: no sound device: "); }, waitMs))
        << p.screen().dump();
    EXPECT_TRUE(p.shows("Hello")) << p.screen().dump();
    expectNoPortThenTheReasonAtThePortDialog(p, "no sound device: ");
}

// Without a sound device the reason names each way that was tried and why it failed: the
// sound server first, then SDL.
TEST(VoiceProgram, NoSoundDeviceNamesEachWayTried) {
    TempDir dir, home;
    testing::writeStandardFiles(dir.path());
    PtyOptions o = withSound(dir, "pulseaudio");
    o.env.push_back({"PULSE_SERVER", "unix:" + (dir.path() / "no-server").string()});
    o.env.push_back({"HOME", home.path().string()});
    o.env.push_back({"XDG_RUNTIME_DIR", home.path().string()});
    PtyProcess p(o);
    // The clicks' sound device is set up from the start: its note is on the page of the start's
    // notes, wrapped whole, when it answered before the files were read.
    ASSERT_TRUE(p.readUntil(
        [&] { return p.shows("Instant Talk Keys") || p.shows("Press any key to continue"); },
        waitMs))
        << p.screen().dump();
    if (p.shows("Press any key to continue")) {
        std::string page;
        for (int r = 1; r <= 25; ++r) {
            std::string row = p.screen().screenRowText(r);
            row.erase(row.find_last_not_of(' ') + 1);
            if (!row.empty()) page += (page.empty() ? "" : " ") + row;
        }
        EXPECT_NE(page.find("No sound device, tones are silent: the sound server (PulseAudio): "),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("; SDL: "), std::string::npos) << page;
        p.type("<space>");
    }
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    EXPECT_TRUE(lateNoteShown(p, "No voice: no sound device: the sound server (PulseAudio): "))
        << p.screen().dump();
    p.signal(SIGTERM);
    EXPECT_TRUE(p.waitExit(waitMs));
}

TEST(VoiceProgram, EnterHeldDownWithTypomaticOnNeverStopsTheKeys) {
    TempDir dir;
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "2", "1", "L", "3", "0", "", "", "N", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
    PtyProcess p(withSound(dir, "dummy"));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("hello<enter>");
    std::string held;
    for (int i = 0; i < 10; ++i) held += "<enter>";  // the terminal's auto-repeat
    for (int i = 0; i < 10; ++i) p.type(held);
    // A hundred repeats are queued at once, and the next key is answered at once.
    p.type("zq");
    EXPECT_TRUE(p.readUntil(
        [&] {
            const std::string s = p.screen().dump();
            return s.find("Zq") != std::string::npos || s.find("zq") != std::string::npos;
        },
        waitMs))
        << p.screen().dump();
    p.type("<esc>hello<enter>");
    // Beyond the queue's bound the built-in voice answers as a synthesizer with a full buffer:
    // "Synthesizer not detected", which the next ENTER takes on to the port question.
    for (int i = 0; i < 40 && p.screen().dump().find("Enter which Com port") == std::string::npos;
         ++i) {
        p.type(held);
        p.readFor(30);
    }
    EXPECT_TRUE(p.waitForText("Enter which Com port your synthesizer is on", waitMs))
        << p.screen().dump();
    p.type("x");
    // The program ends once what is queued has had its few seconds to be spoken.
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs + 10000), 0));
}

TEST(VoiceProgram, VoiceSettingsThatAreNotValidAreNamed) {
    TempDir dir;
    testing::writeStandardFiles(dir.path());
    PtyOptions o = withSound(dir, "dummy");
    o.env.push_back({"VOXLINE_RATE", "fast"});
    PtyProcess p(o);
    EXPECT_TRUE(p.waitForText("VOXLINE_RATE must be 80 to 450, using 175", waitMs))
        << p.screen().dump();
    ASSERT_TRUE(p.waitForText("Press any key to continue", waitMs)) << p.screen().dump();
    p.type("x");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

}  // namespace
}  // namespace voxline
