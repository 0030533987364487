// SPDX-License-Identifier: GPL-3.0-or-later
// The voice, its rate and volume and prediction as the user chooses them on the configuration
// screen: the four lines beside the box, the arrows that step them, the sample the link is sent
// at each step, Choices.cfg at F10 and at the next start, the environment over the file, and a
// damaged file.
#include "core/speech_choices.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless.hpp"
#include "support/scoped_env.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;
using testing::ScopedEnv;

const std::string sample = "This is my voice.\r";

// A run that has been here before, on the built-in voice with three voices to step through,
// or on a hardware synthesizer.
struct Choosing : Headless {
    explicit Choosing(bool builtIn = true) {
        writeStandardFiles("1");
        if (builtIn) {
            link.voice = "espeak:en";
            link.voices = {"espeak:en", "espeak:de", "flite:cmu_us_slt"};
        }
    }
    // Rows 19 to 22 from column 56.
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        for (int r = 19; r <= 22; ++r) v.push_back(row(r).substr(55));
        return v;
    }
    std::vector<std::string> samples() const {
        std::vector<std::string> v;
        for (const std::string& b : link.sent)
            if (b == sample) v.push_back(b);
        return v;
    }
};

std::string pad(std::string t) {
    t.resize(25, ' ');
    return t;
}

const std::string blank(25, ' ');

TEST(SpeechChoices, TheFourLinesStandBesideTheBoxAndSayWhatTheEnvironmentHolds) {
    const struct {
        const char* what;
        bool builtIn;
        const char* file;  // Choices.cfg, or nullptr for none
        std::vector<std::pair<const char*, const char*>> env;
        std::vector<std::string> want;
    } table[] = {
        {"defaults",
         true,
         nullptr,
         {},
         {pad("\x10Voice  espeak:en"), pad(" Rate   175 wpm"), pad(" Volume 100"),
          pad(" Predict Off")}},
        {"hardware synthesizer: prediction only",
         false,
         nullptr,
         {},
         {blank, blank, blank, pad("\x10Predict Off")}},
        {"a long name is cut at the row's end",
         true,
         "voice=espeak:gmw/en-GB-scotland\r\nrate=250\r\nvolume=40\r\n",
         {},
         {"\x10Voice  espeak:gmw/en-GB-", pad(" Rate   250 wpm"), pad(" Volume 40"),
          pad(" Predict Off")}},
        {"the environment's values, named",
         true,
         "rate=250\r\n",
         {{"VOXLINE_RATE", "300"}, {"VOXLINE_VOLUME", "60"}, {"VOXLINE_PREDICT", "0"}},
         {pad("\x10Voice  espeak:en"), pad(" VOXLINE_RATE   300 wpm"), pad(" VOXLINE_VOLUME 60"),
          pad(" VOXLINE_PREDICT Off")}},
        {"a value the voice cannot take gives way to the file's",
         true,
         "rate=250\r\n",
         {{"VOXLINE_RATE", "9000"}},
         {pad("\x10Voice  espeak:en"), pad(" Rate   250 wpm"), pad(" Volume 100"),
          pad(" Predict Off")}},
    };
    for (const auto& c : table) {
        std::vector<std::unique_ptr<ScopedEnv>> env;
        for (const auto& [name, value] : c.env)
            env.push_back(std::make_unique<ScopedEnv>(name, value));
        Choosing h(c.builtIn);
        if (c.file) h.writeFile("Choices.cfg", c.file);
        std::vector<std::string> lines;
        h.type("<f1><f2>").probe([&] { lines = h.lines(); }).type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << c.what;
        EXPECT_EQ(lines, c.want) << c.what;
    }
}

TEST(SpeechChoices, TheArrowsStepEachLineAndEveryStepOfTheVoiceSpeaksTheSample) {
    const struct {
        const char* keys;
        std::string voice;
        int rate, volume;
        bool predict;
        std::size_t samples, bells;
        std::vector<std::string> lines;
    } table[] = {
        {"<right>",
         "espeak:de",
         175,
         100,
         false,
         1,
         0,
         {pad("\x10Voice  espeak:de"), pad(" Rate   175 wpm"), pad(" Volume 100"),
          pad(" Predict Off")}},
        // Past the last voice the list starts again; LEFT goes back to the one before.
        {"<right><right><right>", "espeak:en", 175, 100, false, 3, 0, {}},
        {"<right><left>", "espeak:en", 175, 100, false, 2, 0, {}},
        {"<left>", "flite:cmu_us_slt", 175, 100, false, 1, 0, {}},
        {"<down><right>",
         "espeak:en",
         200,
         100,
         false,
         1,
         0,
         {pad(" Voice  espeak:en"), pad("\x10Rate   200 wpm"), pad(" Volume 100"),
          pad(" Predict Off")}},
        // 175 down to the bound of 80 in four steps; the fifth rings and says nothing.
        {"<down><left><left><left><left><left>", "espeak:en", 80, 100, false, 4, 1, {}},
        {"<down><right><right><right><right><right><right><right><right><right><right><right><"
         "right>",
         "espeak:en",
         450,
         100,
         false,
         11,
         1,
         {}},
        {"<down><down><right>",
         "espeak:en",
         175,
         120,
         false,
         1,
         0,
         {pad(" Voice  espeak:en"), pad(" Rate   175 wpm"), pad("\x10Volume 120"),
          pad(" Predict Off")}},
        {"<down><down><left><left><left><left><left><left>", "espeak:en", 175, 0, false, 5, 1, {}},
        {"<down><down><down><right>",
         "espeak:en",
         175,
         100,
         true,
         0,
         0,
         {pad(" Voice  espeak:en"), pad(" Rate   175 wpm"), pad(" Volume 100"),
          pad("\x10Predict On")}},
        {"<down><down><down><left>", "espeak:en", 175, 100, false, 0, 1, {}},
        // Above the first line and below the last there is none.
        {"<up>", "espeak:en", 175, 100, false, 0, 1, {}},
        {"<down><down><down><down>", "espeak:en", 175, 100, false, 0, 1, {}},
    };
    for (const auto& c : table) {
        Choosing h;
        Settings before;
        std::vector<std::string> lines;
        h.type("<f1><f2>").probe([&] { before = h.session.settings; });
        h.type(c.keys).probe([&] { lines = h.lines(); }).type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << c.keys;
        ASSERT_FALSE(h.link.choices.empty()) << c.keys;
        const voice::VoiceSettings& last = h.link.choices.back();
        EXPECT_EQ(voice::voiceNameText(last), c.voice) << c.keys;
        EXPECT_EQ(last.rate, c.rate) << c.keys;
        EXPECT_EQ(last.volume, c.volume) << c.keys;
        EXPECT_EQ(h.session.prediction.on, c.predict) << c.keys;
        // The start gives the link its settings once; each step that changed the voice once more.
        EXPECT_EQ(h.link.choices.size(), 1 + c.samples) << c.keys;
        EXPECT_EQ(h.samples().size(), c.samples) << c.keys;
        EXPECT_EQ(static_cast<std::size_t>(h.speaker.beeps()), c.bells) << c.keys;
        EXPECT_EQ(h.session.settings, before) << c.keys << ": Voxline.cfg's values stay";
        if (!c.lines.empty()) {
            EXPECT_EQ(lines, c.lines) << c.keys;
        }
    }
}

TEST(SpeechChoices, AVoiceTheLinkRefusesRingsAndTheOneBeforeStays) {
    Choosing h;
    std::vector<std::string> lines;
    h.type("<f1><f2>").probe([&] { h.link.refusal = "espeak-ng has no voice"; });
    h.type("<right>").probe([&] { lines = h.lines(); }).type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_TRUE(h.samples().empty());
    EXPECT_EQ(lines[0], pad("\x10Voice  espeak:en"));
    EXPECT_FALSE(h.fileExists("Choices.cfg"));
}

TEST(SpeechChoices, TheChoicesAreSavedAtF10AndTakenAtTheNextStart) {
    Choosing h;
    h.type("<f1><f2><right><down><right><down><right><down><right><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    const std::string saved = h.file("Choices.cfg");
    EXPECT_EQ(saved, crlfLines({"voice=espeak:de", "rate=200", "volume=120", "predict=1"}));
    EXPECT_EQ(h.file("Voxline.cfg"),
              crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}));

    Choosing next;
    next.writeFile("Choices.cfg", saved);
    std::vector<std::string> lines;
    next.type("<f1><f2>").probe([&] { lines = next.lines(); }).type("<esc><f10>");
    ASSERT_EQ(next.run(), 0);
    ASSERT_FALSE(next.link.choices.empty());
    EXPECT_EQ(voice::voiceNameText(next.link.choices[0]), "espeak:de");
    EXPECT_EQ(next.link.choices[0].rate, 200);
    EXPECT_EQ(next.link.choices[0].volume, 120);
    EXPECT_TRUE(next.session.prediction.on);
    EXPECT_EQ(lines, (std::vector<std::string>{pad("\x10Voice  espeak:de"), pad(" Rate   200 wpm"),
                                               pad(" Volume 120"), pad(" Predict On")}));
    EXPECT_EQ(next.file("Choices.cfg"), saved);
}

TEST(SpeechChoices, ARunThatChoseNothingWritesNoFile) {
    Choosing h;
    h.type("<f1><f2><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_FALSE(h.fileExists("Choices.cfg"));
}

TEST(SpeechChoices, TheEnvironmentWinsForTheRunAndTheFileKeepsTheUsersChoice) {
    ScopedEnv rate("VOXLINE_RATE", "300");
    ScopedEnv predict("VOXLINE_PREDICT", "0");
    Choosing h;
    h.writeFile("Choices.cfg",
                crlfLines({"voice=espeak:en", "rate=250", "volume=100", "predict=1"}));
    h.type("<f1><f2><down><right><down><right><down><right><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    ASSERT_FALSE(h.link.choices.empty());
    EXPECT_EQ(h.link.choices[0].rate, 300);
    for (const voice::VoiceSettings& v : h.link.choices) EXPECT_EQ(v.rate, 300);
    EXPECT_FALSE(h.session.prediction.on);
    // The rate and prediction keys ring; the volume, which no variable holds, steps.
    EXPECT_EQ(h.speaker.beeps(), 2);
    EXPECT_EQ(h.samples().size(), 1u);
    EXPECT_EQ(h.link.choices.back().volume, 120);
    EXPECT_EQ(h.file("Choices.cfg"),
              crlfLines({"voice=espeak:en", "rate=250", "volume=120", "predict=1"}));
}

TEST(SpeechChoices, ADamagedFileIsNamedTheDefaultsServeAndNothingElseIsLost) {
    for (const char* damaged : {"rate=9999\r\n", "voice=espeak:en\r\nloud=yes\r\n",
                                "voice=speechd:espeak-ng\r\n", "volume=-3\r\n"}) {
        Choosing h;
        h.writeFile("Choices.cfg", damaged);
        std::string notice;
        h.probe([&] {
            for (int r = 1; r <= 25; ++r) notice += h.text(r) + "\n";
        });
        h.type("k<f1><f2><esc><f10>");
        ASSERT_EQ(h.run(), 0) << damaged;
        EXPECT_NE(notice.find("Choices.cfg is damaged at line"), std::string::npos) << notice;
        ASSERT_FALSE(h.link.choices.empty());
        EXPECT_EQ(voice::voiceNameText(h.link.choices[0]), "espeak:en") << damaged;
        EXPECT_EQ(h.link.choices[0].rate, 175) << damaged;
        EXPECT_EQ(h.link.choices[0].volume, 100) << damaged;
        // The other files are read and written as always.
        EXPECT_EQ(h.session.macros.size(), 1u) << damaged;
        EXPECT_EQ(h.file("Voxline.cfg"),
                  crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}))
            << damaged;
        EXPECT_EQ(h.file("Choices.cfg"), crlfLines({"voice=espeak:en", "rate=175", "volume=100"}))
            << damaged;
    }
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

// PAUSE hushes the link and drops its queue; the line stays on the screen and in the talk line,
// so ENTER says it again. It rings no bell and clicks as every key does.
TEST(StopKey, PauseSilencesTheLinkLeavesTheScreenAndEnterSpeaksAgain) {
    for (bool builtIn : {true, false}) {
        Choosing h(builtIn);
        std::vector<std::string> before, after;
        std::size_t sentBefore = 0;
        h.type("hello there<enter>").probe([&] {
            sentBefore = h.link.sent.size();
            for (int r = 1; r <= 25; ++r) before.push_back(h.row(r));
        });
        h.type("<pause>").probe([&] {
            for (int r = 1; r <= 25; ++r) after.push_back(h.row(r));
        });
        h.type("<enter>");
        // On the configuration screen as well, where the samples are said.
        h.type("<f1><f2><pause><esc><f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_EQ(h.link.stops, 2) << builtIn;
        EXPECT_EQ(after, before) << builtIn;
        ASSERT_EQ(h.link.sent.size(), sentBefore + 1) << builtIn;
        EXPECT_EQ(h.link.sent.back(), h.link.sent[sentBefore - 1]) << builtIn;
        EXPECT_EQ(h.speaker.beeps(), 0) << builtIn;
    }
}

// In the menus, which say what is typed to be heard, and in the help, PAUSE hushes the link
// too; the prompt takes it as no key: no bell, nothing typed.
TEST(StopKey, PauseInAMenuSilencesTheLinkAndLeavesThePrompt) {
    Choosing h;
    std::string prompt;
    h.type("<tab>wi<pause>").probe([&] { prompt = h.text(20); });
    // And in the help, which says nothing itself but may open while a line is heard.
    h.type("<esc><f1><pause><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(prompt, "Word = wi");
    EXPECT_EQ(h.link.stops, 2);
    EXPECT_EQ(h.speaker.beeps(), 0);
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

// Choices.cfg takes the path of the other files: refused by its folder at F10, it goes into
// the rescue folder with them at the F10 after.
TEST(SpeechChoices, AFolderThatRefusesTheChoicesSendsThemToTheRescueFolder) {
    Choosing h;
    testing::TempDir rescue;
    h.session.rescueDir = rescue.path();
    h.type("<f1><f2><down><right><esc>");
    h.probe([&] { std::filesystem::create_directories(h.dir.path() / "Choices.cfg" / "blocked"); });
    h.type("<f10>k<f10>");
    ASSERT_EQ(h.run(), 0);
    std::vector<std::filesystem::path> saved;
    for (const auto& e : std::filesystem::directory_iterator(rescue.path()))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(testing::bytesOf(saved[0] / "Choices.cfg"),
              crlfLines({"voice=espeak:en", "rate=200", "volume=100"}));
    EXPECT_TRUE(std::filesystem::exists(saved[0] / "Voxline.cfg"));
    EXPECT_TRUE(std::filesystem::exists(saved[0] / "Macro.Lst"));
    EXPECT_EQ(h.session.exitStatus, 0);
}

}  // namespace
}  // namespace voxline
