// SPDX-License-Identifier: GPL-3.0-or-later
// The user's model read in the background on the real program: the talk screen does not wait
// for it, and nothing of it is lost or written over before it is in.
#include "predict/model_reading.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "platform/line_file.hpp"
#include "platform/stop_request.hpp"
#include "predict/word_model.hpp"
#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

constexpr int waitMs = 20000;  // generous: only a failing test waits this long
constexpr std::size_t modelWords = 19000, modelPairs = 55000;

// A word of the longest, different for every index: the index in letters, the rest a.
std::string longWord(std::size_t index) {
    std::string w(maxWordLength, 'a');
    for (std::size_t i = 0; index > 0; ++i, index /= 26) w[i] = static_cast<char>('a' + index % 26);
    return w;
}

// A model near its bounds with every word of the longest (some 6 MB), so that it takes a while
// to read, and room left for a line's new words.
std::string largeModel() {
    std::string m = "VOXLINE words 1\r\n";
    for (std::size_t i = 0; i < modelWords; ++i) m += "w\t" + longWord(i) + "\t7\r\n";
    for (std::size_t i = 0; i < modelPairs; ++i)
        m += "p\t" + longWord(i % modelWords) + "\t" + longWord(i / modelWords + 1) + "\t3\r\n";
    return m;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

// A line said and the run ended, by F10 or a stop signal, as soon as the talk screen is up,
// while the model is still read: the model file is written only once it is in, with every word
// of it and the line learned once.
TEST(ModelReading, AnEndBeforeTheModelIsInKeepsItsWordsAndLearnsTheLineOnce) {
    const std::string model = largeModel();
    for (const bool bySignal : {false, true}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "F10");
        testing::TempDir dir;
        testing::writeStandardFiles(dir.path());
        testing::put(dir.path() / "Predict.lm", model);
        testing::PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = {"/S"};
        o.workDir = dir.path();
        o.env = {{"VOXLINE_PREDICT", "1"}};
        testing::PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
        p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        if (bySignal) {
            p.type("zebra crossing<enter>");
            ASSERT_TRUE(p.waitForText("< ZEBRA CROSSING >", waitMs)) << p.screen().dump();
            p.signal(SIGTERM);
        } else {
            p.type("zebra crossing<enter><f10>");
        }
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
        WordModel back;
        ASSERT_TRUE(back.fromLines(readLineFile(dir.path() / "Predict.lm")));
        EXPECT_EQ(back.wordCount(), modelWords + 2);
        EXPECT_EQ(back.pairCount(), modelPairs + 1);
        EXPECT_EQ(back.countOf(longWord(0)), 7u);
        EXPECT_EQ(back.countOf(longWord(modelWords - 1)), 7u);
        EXPECT_EQ(back.countOf("zebra"), 1u);
        EXPECT_EQ(back.countOf("crossing"), 1u);
    }
}

// An ending signal noted while the model is read in the background does not cut the read short:
// the main thread answers it, with the save that waits for what the read brings.
TEST(ModelReading, AStopRequestLeavesTheBackgroundReadWhole) {
    testing::TempDir dir;
    testing::put(dir.path() / "Predict.lm", largeModel());
    Prediction p;
    noteStopRequest(SIGTERM);
    startReadingModel(p, dir.path() / "Predict.lm");
    learnLine(p, "zebra crossing");
    EXPECT_NO_THROW(modelIn(p, true));
    clearStopRequest();
    EXPECT_TRUE(p.modelLoaded);
    EXPECT_EQ(p.model.wordCount(), modelWords + 2);
    EXPECT_EQ(p.model.countOf("zebra"), 1u);
}

// The model's words are offered as soon as it is in, before any key: the talk screen, up
// before the model, is not left without them until a key comes.
TEST(ModelReading, TheModelsWordsComeWithoutAKeyOnceItIsIn) {
    testing::TempDir dir;
    testing::writeStandardFiles(dir.path());
    // Large, so that it is surely read after the talk screen is up; one everyday word in it.
    std::string model = largeModel();
    model.insert(model.find("\r\n") + 2, "w\twould\t100000\r\n");
    testing::put(dir.path() / "Predict.lm", model);
    testing::PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"VOXLINE_PREDICT", "1"}, {"VOXLINE_COM1", (dir.path() / "speech.txt").string()}};
    testing::put(dir.path() / "speech.txt", "");
    testing::PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.readUntil(
        [&] { return p.screen().screenRowText(24).find("would") != std::string::npos; }, waitMs))
        << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

}  // namespace
}  // namespace voxline
