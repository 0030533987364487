// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in synthesizer: what it reads aloud for the number forms the program sends, the
// bytes it receives, the order and completeness of its utterances, and its failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_output.hpp"
#include "platform/errors.hpp"
#include "platform/port_speech_link.hpp"
#include "platform/voice/built_in_voice.hpp"
#include "platform/voice/leading_silence.hpp"
#include "platform/voice/spoken_text.hpp"
#include "platform/voice/synthesis_engine.hpp"
#include "platform/voice/voice_settings.hpp"
#include "platform/voice/voice_speech_link.hpp"
#include "speech/number_words.hpp"
#include "speech/port_settings.hpp"
#include "support/disk_audio.hpp"
#include "support/headless.hpp"
#include "support/required.hpp"

namespace voxline {
namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using audio::AudioOutput;
using testing::DiskAudio;
using testing::eventually;
using testing::ScopedEnv;
using voice::BuiltInVoice;
using voice::spokenText;
using voice::VoiceSettings;
using voice::VoiceSpeechLink;

// Utterances as the voice began them, in order. Made before the voice, so that it outlives
// the voice's last words.
struct Heard {
    void listenTo(BuiltInVoice& v) {
        v.onUtterance([this](std::string_view u) {
            std::lock_guard<std::mutex> hold(lock);
            utterances.emplace_back(u);
        });
    }
    std::vector<std::string> all() {
        std::lock_guard<std::mutex> hold(lock);
        return utterances;
    }
    std::mutex lock;
    std::vector<std::string> utterances;
};

// The built-in synthesizer as the program puts it together, its link open.
struct BuiltIn {
    explicit BuiltIn(VoiceSettings settings = {})
        : voice(output, std::move(settings)), link(output, voice) {
        heard.listenTo(voice);
        link.open(portSettingByNumber(9));
    }
    Heard heard;  // first, so that it outlives the voice's last words
    AudioOutput output;
    BuiltInVoice voice;
    VoiceSpeechLink link;
};

// 2,000 characters: a NUL, then two digits, again and again.
std::string nulsAndDigits() {
    std::string line;
    for (int i = 0; i < 2000; ++i) line += (i % 3 == 0) ? '\0' : static_cast<char>('0' + i % 10);
    return line;
}

// The two engines inside the program, each with a voice it has.
VoiceSettings engineVoice(voice::VoiceEngine engine) {
    VoiceSettings s;
    s.engine = engine;
    if (engine == voice::VoiceEngine::Flite) s.voice = "cmu_us_slt";
    return s;
}
constexpr voice::VoiceEngine builtInEngines[] = {voice::VoiceEngine::Espeak,
                                                 voice::VoiceEngine::Flite};

// Read calls made by this process so far, as the kernel counts them.
std::uint64_t readCalls() {
    std::ifstream io("/proc/self/io");
    std::string field;
    std::uint64_t value = 0;
    while (io >> field >> value)
        if (field == "syscr:") return value;
    return 0;
}

// espeak-ng keeps some 360 voice files; reading each of them to find a language by its name
// would be most of the voice's start. Its language's own file, its phonemes and its dictionary
// are a few dozen reads.
TEST(VoiceStart, TheVoiceIsLoadedFromItsLanguageFileWithoutReadingEveryVoiceFile) {
    AudioOutput output;
    VoiceSettings english;
    english.voice = "EN";  // the README's default, as a user may type it
    BuiltInVoice voice(output, english);
    const std::uint64_t before = readCalls();
    ASSERT_EQ(voice.start(), "");
    EXPECT_LT(readCalls() - before, 100u);
}

TEST(VoiceNumbers, EveryNumberFormSoundsAsThePlainEnglishNumber) {
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        AudioOutput output;  // a transcription needs no sound device
        BuiltInVoice voice(output, engineVoice(engine));
        ASSERT_EQ(voice.start(), "");
        const struct {
            const char* digits;
            const char* english;
        } table[] = {
            {"7", "seven"},
            {"10", "ten"},
            {"13", "thirteen"},
            {"16", "sixteen"},
            {"17", "seventeen"},
            {"20", "twenty"},
            {"45", "forty-five"},
            {"55", "fifty-five"},
            {"60", "sixty"},
            {"100", "one hundred"},
            {"105", "one hundred and five"},
            {"120", "one hundred and twenty"},
            {"2005", "two thousand and five"},
            {"11000", "eleven thousand"},
            {"12345", "twelve thousand three hundred and forty-five"},
            {"100000", "one hundred thousand"},
            {"110000", "one hundred and ten thousand"},
            {"1000000", "one million"},
            {"1025000", "one million twenty-five thousand"},
            {"12025000", "twelve million and twenty-five thousand"},
            {"98", "ninety-eight"},
            {"73", "seventy-three"},
            {"81", "eighty-one"},
            {"19", "nineteen"},
            {"1234567890", "1234567890"},  // ten digits are sent as they are
        };
        for (const auto& row : table) {
            std::string digits = row.digits, part1, part2;
            numberToWords(digits, part1, part2);
            const std::string sent = part1 + part2;
            const std::string plain = voice.phonemes(row.english);
            ASSERT_FALSE(plain.empty()) << row.english;
            EXPECT_EQ(voice.phonemes(spokenText(sent)), plain)
                << row.digits << " sent as \"" << sent << "\" read as \"" << spokenText(sent)
                << "\"";
        }
    }
}

TEST(VoiceNumbers, NulIsABlankAndWordsAroundTheFormsStay) {
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        AudioOutput output;
        BuiltInVoice voice(output, engineVoice(engine));
        ASSERT_EQ(voice.start(), "");
        const struct {
            std::string sent, english;
        } table[] = {
            {"good\0\0\0morning \0"s, "good morning"},
            {"I am 4t5 years old"s, "I am forty-five years old"},
            {"7 teen \0apples"s, "seventeen apples"},
            {"it is 4th and 6 teenth"s, "it is 4th and 6 teenth"},  // not number forms
            // Only 6 to 9 stand before " teen ", and a tens word joins a lone units digit only.
            {"2 teen"s, "2 teen"},
            {"forty 56"s, "forty 56"},
            {"bus twenty 5 at 1 hundred  and 6t"s, "bus twenty-five at one hundred and sixty"},
        };
        for (const auto& row : table) {
            EXPECT_EQ(voice.phonemes(spokenText(row.sent)), voice.phonemes(row.english))
                << "read as \"" << spokenText(row.sent) << "\"";
        }
    }
    EXPECT_EQ(spokenText("caf\x82 \x9c"s), "caf\xc3\xa9 \xc2\xa3");  // code page 437 to UTF-8
}

TEST(VoiceNumbers, ALongLineOfNulsAndDigitsIsReadInOnePass) {
    const std::string line = nulsAndDigits();
    const std::string text = spokenText(line);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), ' '), 667);
    AudioOutput output;
    BuiltInVoice voice(output, VoiceSettings{});
    ASSERT_EQ(voice.start(), "");
    EXPECT_FALSE(voice.phonemes(text).empty());
}

TEST(VoiceLink, AnUtteranceIsFollowedBySpeechSamplesOnTheSoundDevice) {
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        DiskAudio disk;
        {
            BuiltIn b(engineVoice(engine));
            auto& [heard, output, voice, link] = b;
            const std::uint64_t before = output.samplesPlayed();
            link.send("hello there\r");
            ASSERT_TRUE(
                eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
            EXPECT_GT(output.lastVoiceOnset().time_since_epoch().count(), 0);
            EXPECT_GT(output.samplesPlayed(), before);
            EXPECT_EQ(heard.all(), std::vector<std::string>{"hello there"});
        }
        const std::vector<std::int16_t> all = disk.samples();
        const auto loud = std::count_if(all.begin(), all.end(),
                                        [](std::int16_t s) { return s > 1000 || s < -1000; });
        // "hello there" is more than a third of a second of speech.
        EXPECT_GT(loud, audio::sampleRate / 3);
    }
}

// Whether a library whose file name holds the text is mapped into this process.
bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// flite's voices are libraries of some megabytes each: only the chosen one is brought in, and
// only once flite speaks.
TEST(VoiceStart, OnlyTheChosenFliteVoiceIsInMemory) {
    for (const char* v : {"slt", "rms", "awb", "kal16", "kal.so"})
        EXPECT_FALSE(mapped(std::string("libflite_cmu_us_") + v)) << v;
    DiskAudio disk;
    BuiltIn b(engineVoice(voice::VoiceEngine::Flite));
    b.link.send("yes\r");
    ASSERT_TRUE(eventually([&] { return b.voice.pending() == 0; }));
    EXPECT_TRUE(mapped("libflite_cmu_us_slt"));
    for (const char* v : {"rms", "awb", "kal16", "kal.so"})
        EXPECT_FALSE(mapped(std::string("libflite_cmu_us_") + v)) << v;
}

// A sample is heard from -50 dBFS: 32767 * 10^(-50/20) = 103.6, so 104 and -104 are the
// quietest sounds and 103 is still silence. Only the lead counts: the first sound ends it.
TEST(LeadingSilence, EndsAtTheFirstSampleAtOrAboveMinusFiftyDecibels) {
    const struct {
        std::vector<std::int16_t> samples;
        std::size_t lead;
    } table[] = {
        {{}, 0},
        {{0, 0, 0}, 3},
        {{0, 103, -103, 50, 104}, 4},
        {{-104, 0}, 0},
        {{1, -1, 2, -32768}, 3},
        {{32767}, 0},
        {{0, 500, 0, 0, 3}, 1},  // a pause after the first sound is not lead
    };
    for (const auto& row : table) {
        SCOPED_TRACE(::testing::PrintToString(row.samples));
        EXPECT_EQ(voice::leadingSilence(row.samples.data(), row.samples.size()), row.lead);
    }
}

// What the device is handed for a line begins with a sound the listener hears, for both
// engines: flite puts a fifth of a second of near-silence (at most -54 dBFS) before its first
// sound, which would be heard as delay after ENTER.
TEST(VoiceLink, TheFirstSampleHandedForALineIsAudible) {
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        DiskAudio disk;
        {
            BuiltIn b(engineVoice(engine));
            auto& [heard, output, voice, link] = b;
            link.send("yes please\r");
            ASSERT_TRUE(
                eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
        }
        const std::vector<std::int16_t> sound = testing::sounding(disk.samples());
        ASSERT_FALSE(sound.empty());
        EXPECT_GE(std::abs(static_cast<int>(sound.front())), 104) << sound.front();
    }
}

// The samples an engine makes for a text, with its voice at this rate.
std::vector<std::int16_t> engineSamples(voice::VoiceEngine engine, int rate,
                                        const std::string& text) {
    std::string why;
    const std::unique_ptr<voice::SynthesisEngine> e = voice::makeSynthesisEngine(engine, why);
    EXPECT_TRUE(e) << why;
    if (!e) return {};
    VoiceSettings settings = engineVoice(engine);
    settings.rate = rate;
    EXPECT_EQ(e->load(settings), "");
    std::vector<std::int16_t> out;
    e->speak(text, [&](const std::int16_t* samples, std::size_t n) {
        out.insert(out.end(), samples, samples + n);
        return true;
    });
    e->unload();
    return out;
}

// From its first sound to its last, the length of the sound.
std::size_t soundingSpan(const std::vector<std::int16_t>& s) {
    const auto loud = [](std::int16_t v) { return v > 300 || v < -300; };
    const auto first = std::find_if(s.begin(), s.end(), loud);
    if (first == s.end()) return 0;
    const auto last = std::find_if(s.rbegin(), s.rend(), loud).base();
    return static_cast<std::size_t>(last - first);
}

// A faster rate in words a minute is a shorter sound for the same words, on each engine: at
// 350 words a minute, twice 175, the words take well under three quarters of their time at
// 175, and at 88, half of it, well over a third more.
TEST(VoiceRate, AHigherRateSpeaksTheSameWordsInLessTime) {
    const std::string text = "we will meet at noon by the river and walk home together";
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        const double slow = static_cast<double>(soundingSpan(engineSamples(engine, 88, text)));
        const double normal = static_cast<double>(soundingSpan(engineSamples(engine, 175, text)));
        const double fast = static_cast<double>(soundingSpan(engineSamples(engine, 350, text)));
        ASSERT_GT(normal, audio::sampleRate * 1.0) << "the words take more than a second";
        EXPECT_LT(fast, normal * 0.75) << fast << " samples at 350, " << normal << " at 175";
        EXPECT_GT(slow, normal * 1.33) << slow << " samples at 88, " << normal << " at 175";
    }
}

// The voice cuts the silence an engine puts before an utterance's first sound, and nothing
// else: the pauses between its sentences are heard whole, so that the sound from its first
// sample to its last is the engine's own.
TEST(VoiceLink, OnlyTheSilenceBeforeAnUtteranceIsCutNeverItsPauses) {
    const std::string text = "One. Two. Three. Four.";
    for (const auto engine : builtInEngines) {
        SCOPED_TRACE(voice::voiceNameText(engineVoice(engine)));
        // flite's voices excite their unvoiced sounds with the C library's rand(): the same seed
        // before each of the two makes them sample for sample the same, edges and all.
        std::srand(1);
        const std::vector<std::int16_t> own = engineSamples(engine, 175, text);
        const std::size_t ownSpan = soundingSpan(own);
        ASSERT_GT(ownSpan, static_cast<std::size_t>(audio::sampleRate));
        DiskAudio disk;
        {
            BuiltIn b(engineVoice(engine));
            auto& [heard, output, voice, link] = b;
            std::srand(1);
            link.send(text + "\r");
            ASSERT_TRUE(
                eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
        }
        // A device that ran dry under load adds silence; none may be missing. 128 samples is
        // one device period.
        const std::size_t heardSpan = soundingSpan(disk.samples());
        EXPECT_GE(heardSpan + 128, ownSpan) << "heard " << heardSpan << ", made " << ownSpan;
    }
}

TEST(VoiceLink, TheLineAfterTheDeviceWasLetGoIsSpokenWholeFromItsFirstSample) {
    DiskAudio disk;
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    const auto spokenAndPlayed = [&] { return voice.pending() == 0 && output.voiceQueued() == 0; };
    // The same line twice: on the device as it was just set up, then after a silence long
    // enough for the device to be let go. The disk driver begins its file anew at each opening.
    link.send("good morning\r");
    ASSERT_TRUE(eventually(spokenAndPlayed));
    ASSERT_TRUE(eventually([&] { return output.releases() == 1; }));
    const std::vector<std::int16_t> first = testing::sounding(disk.samples());
    ASSERT_GT(first.size(), static_cast<std::size_t>(audio::sampleRate / 4));
    link.send("good morning\r");
    ASSERT_TRUE(eventually(spokenAndPlayed));
    ASSERT_TRUE(eventually([&] { return output.releases() == 2; }));
    // espeak-ng's second utterance of a line differs from its first by a few samples; a start
    // cut off at the reopening would lose a whole device period, 128 samples (5.8 ms). The
    // disk driver's last writes reach the file when its closing ends.
    std::size_t second = 0;
    EXPECT_TRUE(eventually([&] {
        second = testing::sounding(disk.samples()).size();
        return second + 32 > first.size();
    })) << "the line after the silence has "
        << second << " sounding samples, before it " << first.size();
}

TEST(VoiceLink, ReceivesTheBytesASynthesizerWouldWithTheCarriageReturnEndingEach) {
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    link.send("blank\0\0marker \r"s);
    link.send("in ");
    link.send("pieces\rand ");
    link.send("more\r");
    link.send("no end yet");
    ASSERT_TRUE(eventually([&] { return heard.all().size() == 3; }));
    EXPECT_EQ(heard.all(),
              (std::vector<std::string>{"blank\0\0marker "s, "in pieces", "and more"}));
    // Bytes that never end are spoken once they fill the input buffer, and nothing is lost.
    link.send("\r");
    link.send(std::string(VoiceSpeechLink::maxUnended + 10, '\0'));
    link.send("\r");
    ASSERT_TRUE(eventually([&] { return heard.all().size() == 6; }));
    EXPECT_EQ(heard.all()[3], "no end yet");
    EXPECT_EQ(heard.all()[4], std::string(VoiceSpeechLink::maxUnended, '\0'));
    EXPECT_EQ(heard.all()[5], std::string(10, '\0'));
}

TEST(VoiceLink, ALongLineOfNulsAndDigitsIsReceivedWholeAndSpoken) {
    DiskAudio disk;
    ScopedEnv fastDisk("SDL_DISKAUDIODELAY", "1");
    const std::string line = nulsAndDigits();
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    const auto before = output.lastVoiceOnset();
    link.send(line + "\r");
    ASSERT_TRUE(eventually([&] { return output.lastVoiceOnset() > before; }));
    EXPECT_EQ(heard.all(), std::vector<std::string>{line});
}

TEST(VoiceLink, TwoHundredUtterancesInOneSecondAreAllSpokenInOrder) {
    // The disk driver without its real-time pace plays the minutes of speech in seconds.
    DiskAudio disk;
    ScopedEnv fastDisk("SDL_DISKAUDIODELAY", "1");
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i) {
        sent.push_back(std::to_string(i));
        link.send(sent.back() + "\r");
    }
    EXPECT_GT(voice.pending(), 0u);
    ASSERT_TRUE(eventually([&] { return voice.pending() == 0; }, 110s));
    EXPECT_EQ(heard.all(), sent);
}

TEST(VoiceLink, AFullQueueIsATimeOutAndNothingQueuedIsLost) {
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    const std::string line = "a line that takes a while to say, again and again\r";
    std::size_t accepted = 0;
    try {
        for (int i = 0; i < 400; ++i) {
            link.send(line);
            ++accepted;
        }
        FAIL() << "400 utterances fitted in the queue";
    } catch (const DeviceTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("utterances still to speak"), std::string::npos);
    }
    // At most 256 utterances wait to be spoken, and one more may have been taken off to be
    // spoken already.
    EXPECT_GE(accepted, 256u);
    EXPECT_LE(accepted, 257u);
    EXPECT_FALSE(link.isOpen());
    // Every accepted utterance has begun or is still queued behind the one being spoken.
    ASSERT_TRUE(eventually([&] { return !heard.all().empty(); }));
    std::size_t begun = 0, pending = 0;
    do {
        begun = heard.all().size();
        pending = voice.pending();
    } while (begun != heard.all().size());
    EXPECT_EQ(begun + pending - 1, accepted);
}

// At most 256 KiB of text wait to be spoken, the utterance being spoken included: the line that
// would pass the bound is refused, the one that reaches it exactly is not.
TEST(VoiceLink, TheBytesBoundCountsTheNewUtterance) {
    BuiltIn b;
    auto& voice = b.voice;
    const std::string first = "a line that takes a few seconds to say, from its start to its end";
    ASSERT_TRUE(voice.say(first));
    ASSERT_TRUE(voice.say(std::string(256 * 1024 - first.size() - 1, 'a')));
    EXPECT_TRUE(voice.say("b")) << "256 KiB in all is within the bound";
    EXPECT_FALSE(voice.say("c")) << "one byte more than 256 KiB was queued";
    EXPECT_GE(voice.pending(), 3u) << "the first line was over before the test was";
}

TEST(VoiceLink, NoSoundDeviceOrNoSuchVoiceIsDeviceUnavailableWithTheReason) {
    {
        ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
        AudioOutput output;
        BuiltInVoice voice(output, VoiceSettings{});
        VoiceSpeechLink link(output, voice);
        try {
            link.open(portSettingByNumber(9));
            FAIL() << "opened without a sound device";
        } catch (const DeviceUnavailable& e) {
            EXPECT_NE(e.osReason.find("no sound device: "), std::string::npos) << e.osReason;
            EXPECT_NE(e.osReason.find("no-such-driver"), std::string::npos) << e.osReason;
        }
        EXPECT_FALSE(link.isOpen());
    }
    for (const auto engine : builtInEngines) {
        AudioOutput output;
        VoiceSettings klingon = engineVoice(engine);
        klingon.voice = "tlh-nosuch";
        BuiltInVoice voice(output, klingon);
        VoiceSpeechLink link(output, voice);
        try {
            link.open(portSettingByNumber(9));
            FAIL() << "opened with a voice the engine does not have";
        } catch (const DeviceUnavailable& e) {
            EXPECT_NE(e.osReason.find("\"tlh-nosuch\""), std::string::npos) << e.osReason;
        }
        EXPECT_THROW(link.send("x\r"), DeviceTimeout);
    }
}

// SDL's disk driver gives the device up when its file cannot be written, as a sound server that
// went away does; /dev/full refuses every write.
TEST(VoiceLink, ADeviceThatWentAwayIsOpenedAgainForTheNextUtteranceOrTheLinkTimesOut) {
    DiskAudio disk;
    std::optional<ScopedEnv> file;
    file.emplace("SDL_DISKAUDIOFILE", "/dev/full");
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    ASSERT_TRUE(eventually([&] { return output.lost(); }));
    file.reset();  // the sound server is back
    link.send("hello again\r");
    EXPECT_FALSE(output.lost());
    ASSERT_TRUE(eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
    const std::vector<std::int16_t> all = disk.samples();
    EXPECT_GT(std::count_if(all.begin(), all.end(), [](std::int16_t s) { return s > 1000; }), 1000);

    file.emplace("SDL_DISKAUDIOFILE", "/dev/full");
    ASSERT_EQ(output.reopen(), "");
    ASSERT_TRUE(eventually([&] { return output.lost(); }));
    ScopedEnv gone("SDL_AUDIODRIVER", "no-such-driver");  // and this time it stays away
    try {
        link.send("nobody hears this\r");
        FAIL() << "sent to a device that is gone";
    } catch (const DeviceTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("the sound device went away: "), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(heard.all(), std::vector<std::string>{"hello again"});
}

TEST(VoiceSettingsFromEnvironment, BadValuesGetTheirDefaultAndAMessage) {
    struct Want {
        std::string voice;
        int rate, volume;
    };
    const struct {
        const char *voice, *rate, *volume;
        Want want;
        const char* problem;
    } table[] = {
        {nullptr, nullptr, nullptr, {"en", 175, 100}, ""},
        {"de", "300", "0", {"de", 300, 0}, ""},
        {"en-us", "80", "200", {"en-us", 80, 200}, ""},
        {"", "", "", {"en", 175, 100}, ""},
        {"en; rm",
         "fast",
         "201",
         {"en", 175, 100},
         "VOXLINE_VOICE is not a voice name, using en; VOXLINE_RATE must be 80 to 450, using "
         "175; VOXLINE_VOLUME must be 0 to 200, using 100"},
        {nullptr,
         "79",
         "-1",
         {"en", 175, 100},
         "VOXLINE_RATE must be 80 to 450, using 175; VOXLINE_VOLUME must be 0 to 200, using 100"},
        {nullptr, "200wpm", nullptr, {"en", 175, 100}, "VOXLINE_RATE must be 80 to 450, using 175"},
        // The ends of the ranges, and a voice named by its folder as espeak-ng lists it.
        {"gmw/en-GB-scotland", "450", "100", {"gmw/en-GB-scotland", 450, 100}, ""},
        {nullptr, "451", nullptr, {"en", 175, 100}, "VOXLINE_RATE must be 80 to 450, using 175"},
    };
    for (const auto& row : table) {
        auto opt = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
        ScopedEnv v("VOXLINE_VOICE", opt(row.voice)), r("VOXLINE_RATE", opt(row.rate)),
            l("VOXLINE_VOLUME", opt(row.volume));
        const auto read = voice::voiceSettingsFromEnvironment();
        EXPECT_EQ(read.settings.voice, row.want.voice);
        EXPECT_EQ(read.settings.rate, row.want.rate);
        EXPECT_EQ(read.settings.volume, row.want.volume);
        EXPECT_EQ(read.problem, row.problem);
    }
}

// VOXLINE_VOICE names an engine and its voice; the name read back is the form the variable
// takes, and a name that could carry anything but a voice is refused.
TEST(VoiceNames, EachFormChoosesItsEngineAndReadsBackAsWritten) {
    using voice::VoiceEngine;
    const struct {
        const char* text;
        bool valid;
        VoiceEngine engine;
        const char *module, *voice, *readBack;
    } table[] = {
        {"en", true, VoiceEngine::Espeak, "", "en", "espeak:en"},
        {"espeak:en-us", true, VoiceEngine::Espeak, "", "en-us", "espeak:en-us"},
        {"espeak:gmw/en-GB-scotland", true, VoiceEngine::Espeak, "", "gmw/en-GB-scotland",
         "espeak:gmw/en-GB-scotland"},
        {"flite:cmu_us_slt", true, VoiceEngine::Flite, "", "cmu_us_slt", "flite:cmu_us_slt"},
        {"speechd", true, VoiceEngine::Speechd, "", "", "speechd"},
        {"speechd:espeak-ng", true, VoiceEngine::Speechd, "espeak-ng", "", "speechd:espeak-ng"},
        {"speechd:espeak-ng:English (America)", true, VoiceEngine::Speechd, "espeak-ng",
         "English (America)", "speechd:espeak-ng:English (America)"},
        {"speechd:flite:kal16", true, VoiceEngine::Speechd, "flite", "kal16",
         "speechd:flite:kal16"},
        // Nothing that could leave the voice's name: no path, no second command line.
        {"flite:../../lib/x", false, {}, "", "", ""},
        {"flite:", false, {}, "", "", ""},
        {"espeak:", false, {}, "", "", ""},
        {"festival:kal", false, {}, "", "", ""},
        {"speechd:", false, {}, "", "", ""},
        {"speechd:a b", false, {}, "", "", ""},
        {"speechd:espeak-ng:en\r\nQUIT", false, {}, "", "", ""},
        {"speechd:espeak-ng:", false, {}, "", "", ""},
        {"en us", false, {}, "", "", ""},
    };
    for (const auto& row : table) {
        const std::string text = row.text;
        const auto name = voice::parseVoiceName(text);
        ASSERT_EQ(name.has_value(), row.valid) << row.text;
        if (!row.valid) continue;
        EXPECT_EQ(name->engine, row.engine) << row.text;
        EXPECT_EQ(name->module, row.module) << row.text;
        EXPECT_EQ(name->voice, row.voice) << row.text;
        ScopedEnv v("VOXLINE_VOICE", text);
        const auto read = voice::voiceSettingsFromEnvironment();
        EXPECT_EQ(read.problem, "") << row.text;
        EXPECT_EQ(voice::voiceNameText(read.settings), row.readBack);
    }
}

// Which link an opening picks, by the device the port stands for.
TEST(PortLink, TheVoiceOrTheSerialDriverByThePortsDevice) {
    const struct {
        std::optional<std::string> com1, com2;
        int setting;
        bool voice;
    } table[] = {
        {std::nullopt, std::nullopt, 9, true},    // COM1 is the voice by default
        {std::nullopt, std::nullopt, 10, false},  // COM2 is /dev/ttyS1
        {"/dev/ttyUSB0", std::nullopt, 9, false}, {"voice", "voice", 16, true},
        {"/dev/ttyUSB0", "voice", 2, true},
    };
    for (const auto& row : table) {
        ScopedEnv e1("VOXLINE_COM1", row.com1), e2("VOXLINE_COM2", row.com2);
        testing::RecordingSpeechLink serial, voice;
        PortSpeechLink link(serial, voice);
        link.open(portSettingByNumber(row.setting));
        link.send("hi\r");
        EXPECT_EQ(link.voiceOpen(), row.voice) << row.setting;
        EXPECT_EQ((row.voice ? voice : serial).sent, std::vector<std::string>{"hi\r"});
        EXPECT_TRUE((row.voice ? serial : voice).sent.empty());
        link.close();
        EXPECT_FALSE(link.isOpen());
        EXPECT_THROW(link.send("x\r"), DeviceTimeout);
    }
}

bool loudSample(std::int16_t s) {
    return s > 300 || s < -300;
}

// The longest run of near silence between the first and the last loud sample.
std::size_t longestGap(const std::vector<std::int16_t>& v) {
    const auto first = std::find_if(v.begin(), v.end(), loudSample);
    const auto last = std::find_if(v.rbegin(), v.rend(), loudSample).base();
    std::size_t best = 0, run = 0;
    for (auto it = first; it < last; ++it) {
        run = (*it > -20 && *it < 20) ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// What the espeak-ng command leaves after its last sound for a text at a rate: its own
// sentence-final pause. Nothing when the command is missing.
std::optional<std::size_t> commandEndPause(const std::string& text, int rate) {
    testing::TempDir dir;
    const std::string wav = (dir.path() / "own.wav").string();
    const std::string command = "espeak-ng -v en -s " + std::to_string(rate) + " -a 100 -w '" +
                                wav + "' '" + text + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    const std::string bytes = testing::bytesOf(wav);
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos) return std::nullopt;
    std::vector<std::int16_t> v((bytes.size() - data - 8) / 2);
    std::copy_n(bytes.data() + data + 8, v.size() * 2, reinterpret_cast<char*>(v.data()));
    return static_cast<std::size_t>(
        std::find_if(v.rbegin(), v.rend(), [](std::int16_t x) { return x <= -20 || x >= 20; }) -
        v.rbegin());
}

// Two lines said one after the other are heard apart by the voice's own sentence-final pause,
// the silence the espeak-ng command leaves after a text at the same rate, and it grows as the
// rate falls.
TEST(VoiceLink, TwoLinesAreHeardApartByTheVoicesOwnPauseScaledByTheRate) {
    std::vector<std::size_t> gaps;
    for (int rate : {120, 175, 300}) {
        SCOPED_TRACE(rate);
        const std::optional<std::size_t> own = commandEndPause("hello there", rate);
        VOXLINE_REQUIRE(own.has_value(), "the espeak-ng command is not installed");
        DiskAudio disk;
        {
            VoiceSettings settings;
            settings.rate = rate;
            BuiltIn b(settings);
            auto& [heard, output, voice, link] = b;
            link.send("hello there\rhello there\r");
            ASSERT_TRUE(
                eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
        }
        const std::size_t gap = longestGap(disk.samples());
        // A tenth either way, and two device periods for the buffers around the gap.
        EXPECT_NEAR(static_cast<double>(gap), static_cast<double>(*own),
                    static_cast<double>(*own) / 10 + 256)
            << "samples of silence between the lines, against the command's pause";
        gaps.push_back(gap);
    }
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_GT(gaps[0], gaps[1]);
    EXPECT_GT(gaps[1], gaps[2]);
}

// stop() cuts the utterance being said and the ones queued behind it, and drops the samples not
// yet played: the device is handed no more speech after a device period or two. The next line
// is spoken whole.
TEST(VoiceLink, StopSilencesTheLineAtOnceDropsTheQueueAndTheNextLineIsSpoken) {
    DiskAudio disk;
    std::size_t afterStop = 0, heardAfter = 0;
    {
        BuiltIn b;
        auto& [heard, output, voice, link] = b;
        std::string line;
        for (int i = 0; i < 6; ++i) line += "one two three four five six seven eight nine ten ";
        link.send(line + "\r" + line + "\r");
        ASSERT_TRUE(eventually([&] {
            const std::vector<std::int16_t> v = disk.samples();
            return std::count_if(v.begin(), v.end(), loudSample) > 22050 / 2;
        }));
        voice.stop();
        // The file holds what the device was handed in order; its size lags behind by the
        // writer's buffer, the count of samples handed on does not.
        const std::size_t at = output.samplesPlayed();
        EXPECT_EQ(output.voiceQueued(), 0u);
        EXPECT_TRUE(eventually([&] { return voice.pending() == 0; }, 1s));
        std::this_thread::sleep_for(500ms);
        const std::vector<std::int16_t> v = disk.samples();
        afterStop = static_cast<std::size_t>(std::count_if(
            v.begin() + static_cast<long>(std::min(at, v.size())), v.end(), loudSample));
        EXPECT_EQ(heard.all().size(), 1u) << "the queued line was begun";
        link.send("hello there\r");
        ASSERT_TRUE(eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
        const std::vector<std::int16_t> w = disk.samples();
        heardAfter = static_cast<std::size_t>(std::count_if(
            w.begin() + static_cast<long>(std::min(v.size(), w.size())), w.end(), loudSample));
        EXPECT_EQ(heard.all().size(), 2u);
    }
    // Two periods of 128 samples: what the device had already been handed.
    EXPECT_LE(afterStop, 256u) << "loud samples after stop()";
    EXPECT_GT(heardAfter, 22050u / 4) << "the line after the stop was not heard";
}

// configure() while the voice speaks: the new rate is heard at once; a voice the engine does
// not have is refused with the reason, and the voice before speaks on.
TEST(VoiceLink, AVoiceChosenDuringTheRunIsHeardAndOneThatIsMissingKeepsTheOneBefore) {
    BuiltIn b;
    auto& [heard, output, voice, link] = b;
    auto length = [&](const std::string& text) {
        const std::uint64_t before = output.samplesPlayed();
        link.send(text + "\r");
        EXPECT_TRUE(eventually([&] { return voice.pending() == 0 && output.voiceQueued() == 0; }));
        return output.samplesPlayed() - before;
    };
    DiskAudio disk;
    const std::uint64_t normal = length("good morning to you");
    VoiceSettings fast;
    fast.rate = 350;
    EXPECT_EQ(voice.configure(fast), "");
    EXPECT_EQ(voice.settings().rate, 350);
    const std::uint64_t quick = length("good morning to you");
    EXPECT_LT(quick, normal * 3 / 4);
    VoiceSettings missing;
    missing.voice = "tlh-nosuch";
    EXPECT_NE(voice.configure(missing).find("tlh-nosuch"), std::string::npos);
    EXPECT_EQ(voice.settings().rate, 350);
    EXPECT_EQ(voice::voiceNameText(voice.settings()), "espeak:en");
    EXPECT_GT(length("good morning to you"), 22050u / 4);
}

}  // namespace
}  // namespace voxline
