// SPDX-License-Identifier: GPL-3.0-or-later
// The prediction's two files at the largest the program accepts, and a setting file that is
// refused. The reads that could grow memory run in a child under an address-space limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_file.hpp"
#include "platform/media/media_table.hpp"
#include "platform/threads_left_behind.hpp"
#include "predict/general_model.hpp"
#include "predict/model_file.hpp"
#include "support/limited_child.hpp"
#include "support/pty_process.hpp"
#include "support/scoped_env.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Well above what a line-by-line read needs, far below what holding every line at once takes.
constexpr std::size_t addressSpace = 96u << 20;
constexpr long residentKb = 96 * 1024;

TEST(PredictionFiles, TheLargestFilesAreReadLineByLineInBoundedMemory) {
    testing::ScopedEnv unset("VOXLINE_PREDICT", std::nullopt);
    const std::string header = "VOXLINE words 1\r\n";
    const std::size_t rest = maxFileBytes - header.size();
    // The bytes are made only when written, so that the child's memory is the read's alone.
    const struct {
        const char* name;
        std::function<std::string()> bytes;
        int expected;  // the child's exit status: what the read made of the file
    } table[] = {
        // A model of nothing but line ends is damaged; after its header it is damaged at once.
        {"Predict.lm", [] { return std::string(maxFileBytes, '\n'); }, 0},
        {"Predict.lm", [&] { return header + std::string(rest, '\n'); }, 0},
        // One line of the largest size: no model line.
        {"Predict.lm", [&] { return header + std::string(rest - 2, 'w') + "\r\n"; }, 0},
        // A setting of line ends is no "1": prediction stays off, with nothing to say.
        {"Predict.cfg", [] { return std::string(maxFileBytes, '\n'); }, 10},
        {"Predict.cfg", [] { return "1\r\n" + std::string(maxFileBytes - 3, '\n'); }, 11},
    };
    for (const auto& row : table) {
        TempDir dir;
        const std::filesystem::path path = dir.path() / row.name;
        testing::put(path, row.bytes());
        const testing::LimitedRun run = testing::runLimited(
            [&] {
                std::vector<std::string> problems;
                if (std::string(row.name) == "Predict.cfg") {
                    const bool on = predictionWanted(path, problems);
                    return problems.empty() ? (on ? 11 : 10) : 12;
                }
                WordModel model;
                const bool writable = loadWordModel(path, model, problems);
                for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
                const bool damaged =
                    problems.size() == 1 && problems[0].starts_with("Predict.lm is damaged");
                return writable && damaged && model.wordCount() == 0 ? 0 : 4;
            },
            addressSpace, residentKb, 30s);
        EXPECT_TRUE(run.status && WIFEXITED(*run.status) &&
                    WEXITSTATUS(*run.status) == row.expected)
            << row.name << " row " << (&row - table) << ": status "
            << (run.status ? *run.status : -1) << (run.overMemory ? " over memory" : "") << " "
            << run.err.substr(0, 300);
    }
}

// The model is saved a line at a time, as its lines stand, and read back the same.
TEST(PredictionFiles, TheModelIsSavedLineByLineAsItsLinesStand) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "Predict.lm";
    const struct {
        const char* what;
        std::vector<std::string> learned, forgotten;
    } table[] = {
        {"empty", {}, {}},
        {"words and pairs", {"how are you today", "are you there", "you there"}, {}},
        {"and words taken out", {"see you soon", "see you later"}, {"later", "soon", "zebra"}},
    };
    for (const auto& row : table) {
        WordModel m;
        for (const std::string& l : row.learned) m.learn(l);
        for (const std::string& w : row.forgotten) m.forget(w);
        saveWordModel(path, m);
        std::string expected;
        for (const std::string& line : m.toLines()) expected += line + "\r\n";
        EXPECT_EQ(testing::bytesOf(path), expected) << row.what;
        std::vector<std::string> problems;
        WordModel back;
        EXPECT_TRUE(loadWordModel(path, back, problems)) << row.what;
        EXPECT_TRUE(problems.empty()) << row.what;
        EXPECT_EQ(back.toLines(), m.toLines()) << row.what;
    }
}

TEST(PredictionFiles, ASettingFileThatIsRefusedLeavesPredictionOffWithANotice) {
    testing::ScopedEnv unset("VOXLINE_PREDICT", std::nullopt);
    TempDir dir;
    const std::filesystem::path path = dir.path() / "Predict.cfg";
    const struct {
        const char* what;
        std::function<void()> make;
        bool on;
        const char* notice;  // the start of the notice, or nullptr for none
    } table[] = {
        {"missing", [] {}, false, nullptr},
        {"on", [&] { testing::put(path, "1\r\n"); }, true, nullptr},
        {"off", [&] { testing::put(path, "0\r\n"); }, false, nullptr},
        {"too large", [&] { testing::putSized(path, maxFileBytes + 1); }, false,
         "Predict.cfg is not read: "},
        {"a folder", [&] { std::filesystem::create_directory(path); }, false,
         "Predict.cfg is not read: "},
        {"a named pipe", [&] { ::mkfifo(path.c_str(), 0600); }, false, "Predict.cfg is not read: "},
    };
    for (const auto& row : table) {
        std::filesystem::remove_all(path);
        row.make();
        std::vector<std::string> problems;
        EXPECT_EQ(predictionWanted(path, problems), row.on) << row.what;
        if (row.notice == nullptr) {
            EXPECT_TRUE(problems.empty()) << row.what << ": " << problems[0];
        } else {
            ASSERT_EQ(problems.size(), 1u) << row.what;
            EXPECT_TRUE(problems[0].starts_with(row.notice)) << row.what << ": " << problems[0];
            EXPECT_TRUE(problems[0].ends_with("Word prediction stays off.")) << problems[0];
        }
    }
}

// The notice is shown at start-up with the files' notices, and the talk screen follows.
TEST(PredictionFiles, TheProgramShowsTheNoticeOfARefusedSettingFile) {
    testing::ScopedEnv unset("VOXLINE_PREDICT", std::nullopt);
    TempDir dir;
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "2", "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
    std::filesystem::create_directory(dir.path() / "Predict.cfg");
    testing::PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"HOME", dir.path().string()}};
    testing::PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Predict.cfg is not read", 10000)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("Word prediction stays off.", 1000)) << p.screen().dump();
    p.type("k");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
    p.type("<f10>");
    const auto status = p.waitExit(10000);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// libpresage looks for a configuration of its own in the user's home (and in /etc) before the
// one it is given: a hostile one there must not be read at all. The home one stands for both,
// as a test cannot write /etc.
TEST(GeneralModelConfiguration, OnlyTheProgramsOwnConfigurationIsRead) {
    ASSERT_TRUE(std::filesystem::exists(presageDatabase)) << "install libpresage-data";
    TempDir home;
    std::filesystem::create_directory(home.path() / ".presage");
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    } table[] = {
        // Nested so deep that reading it overflows the reader's stack.
        {"200,000 nested tags",
         [](const std::filesystem::path& p) {
             std::string xml = "<?xml version=\"1.0\" ?><Presage>";
             for (int i = 0; i < 200000; ++i) xml += "<a>";
             for (int i = 0; i < 200000; ++i) xml += "</a>";
             testing::put(p, xml + "</Presage>");
         }},
        // A named pipe that no one writes: reading it waits for ever.
        {"a named pipe", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }},
    };
    for (const auto& row : table) {
        const std::filesystem::path xml = home.path() / ".presage" / "presage.xml";
        std::filesystem::remove(xml);
        row.make(xml);
        testing::ScopedEnv at("HOME", home.path().string());
        const testing::LimitedRun run = testing::runLimited(
            [] {
                GeneralModel g;
                if (!g.waitUntilOpen()) return 2;
                const std::vector<std::string> words = g.suggest("how are y", 5);
                return std::find(words.begin(), words.end(), "you") != words.end() ? 0 : 3;
            },
            512u << 20, 512 * 1024, 15s);
        EXPECT_TRUE(run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
            << row.what << ": status " << (run.status ? *run.status : -1)
            << (run.overMemory ? " over memory" : "") << " after " << run.took.count() << " ms";
    }
}

// The general model's two files at the largest size read: line ends, or lines all different,
// are taken a line at a time within their bounds; one byte more and the file is refused.
TEST(PredictionFiles, TheLargestEverydayFilesAreReadInBoundedMemory) {
    // The n-th word of letters only: a, b, ... z, ba, bb, ...
    const auto nth = [](std::size_t n) {
        std::string w;
        for (std::size_t k = n;; k /= 26) {
            w.push_back(static_cast<char>('a' + k % 26));
            if (k < 26) break;
        }
        return w;
    };
    // Lines from line(n) after the header, up to the largest size.
    const auto file = [](const std::string& header,
                         const std::function<std::string(std::size_t)>& line) {
        std::string out = header;
        for (std::size_t n = 0; out.size() < maxFileBytes - 40; ++n) out += line(n);
        return out;
    };
    const std::string phrases = "VOXLINE phrases 1\n", words = "VOXLINE vocabulary 1\n";
    const struct {
        const char* name;
        std::function<std::string()> bytes;
        bool phrasesFile, loads;
    } table[] = {
        {"phrases: line ends", [&] { return file(phrases, [](std::size_t) { return "\n"; }); },
         true, true},
        {"phrases: new words",
         [&] {
             return file(phrases, [&](std::size_t n) { return nth(n) + " and " + nth(n) + "s\n"; });
         },
         true, true},
        {"phrases: a byte too many", [&] { return phrases + std::string(maxFileBytes, '\n'); },
         true, false},
        {"words: line ends", [&] { return file(words, [](std::size_t) { return "\n"; }); }, false,
         true},
        {"words: new words",
         [&] { return file(words, [&](std::size_t n) { return nth(n) + "\t7\n"; }); }, false, true},
        {"words: a byte too many", [&] { return words + std::string(maxFileBytes, '\n'); }, false,
         false},
    };
    for (const auto& row : table) {
        TempDir dir;
        const std::filesystem::path path = dir.path() / "everyday.txt";
        testing::put(path, row.bytes());
        const testing::LimitedRun run = testing::runLimited(
            [&] {
                if (row.phrasesFile) {
                    EverydayPhrases p;
                    if (p.load(path) != row.loads) return 2;
                    return p.said.wordCount() <= maxModelWords &&
                                   p.said.pairCount() <= maxModelPairs
                               ? 0
                               : 3;
                }
                Vocabulary v;
                if (v.load(path) != row.loads) return 2;
                return v.completions("", maxVocabularyWords + 1).size() <= maxVocabularyWords ? 0
                                                                                              : 3;
            },
            addressSpace, residentKb, 60s);
        EXPECT_TRUE(run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
            << row.name << ": status " << (run.status ? *run.status : -1)
            << (run.overMemory ? " over memory" : "") << " after " << run.took.count() << " ms";
    }
}

// An opening that takes far longer than a run: the end of the model does not wait for it, and
// the process is told that a thread was left behind, so that its end does not wait either.
TEST(GeneralModelConfiguration, TheEndNeverWaitsForAnOpeningUnderWay) {
    const testing::LimitedRun run = testing::runLimited(
        [] {
            const auto start = std::chrono::steady_clock::now();
            {
                GeneralModel g([]() -> std::unique_ptr<media::NgramPredictor> {
                    std::this_thread::sleep_for(60s);
                    return nullptr;
                });
                if (!g.suggest("how are y", 5).empty()) return 2;
            }
            if (std::chrono::steady_clock::now() - start > 500ms) return 3;
            return threadLeftBehind() ? 0 : 4;
        },
        256u << 20, 256 * 1024, 10s);
    EXPECT_TRUE(run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
        << "status " << (run.status ? *run.status : -1) << " after " << run.took.count() << " ms";
}

// The program itself, whose media module holds the library: with a named pipe for the home
// configuration (which, read, would hold the opening for ever), suggestions still come from
// the general model, and F10 ends the run at once.
TEST(GeneralModelConfiguration, TheProgramReadsNoConfigurationOfTheUsersHome) {
    ASSERT_TRUE(std::filesystem::exists(presageDatabase)) << "install libpresage-data";
    TempDir dir, home;
    std::filesystem::create_directory(home.path() / ".presage");
    ASSERT_EQ(::mkfifo((home.path() / ".presage" / "presage.xml").c_str(), 0600), 0);
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "2", "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
    testing::put(dir.path() / "Predict.cfg", "1\r\n");
    testing::PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"HOME", home.path().string()}};
    o.addressSpace = 2048u << 20;
    testing::PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
    // Only the general model knows this word, as the user's own words are none yet. It opens
    // in the background: the word's end is typed and taken back until it is suggested, each
    // time a new text to complete.
    bool suggested = false;
    for (int tries = 0; tries < 20 && !suggested; ++tries) {
        p.type(tries == 0 ? "how are y" : tries % 2 ? "o" : "<bs>");
        suggested = p.waitForText("you", 500);
    }
    EXPECT_TRUE(suggested) << p.screen().dump();
    const auto asked = std::chrono::steady_clock::now();
    p.type("<f10>");
    const auto status = p.waitExit(10000);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s);
}

// The general model's two files as read from disk: one whose first line is not its own header
// (none, the other file's, a later version's) or that holds a damaged line after good ones is
// refused whole, and the model it was read into stays empty.
TEST(PredictionFiles, AnEverydayFileWithoutItsHeaderOrWithADamagedLineIsRefusedWhole) {
    const struct {
        const char* what;
        std::string bytes;
        bool phrasesFile, loads;
    } table[] = {
        {"phrases", "VOXLINE phrases 1\r\nthank you\r\nsee you soon\r\n", true, true},
        {"phrases without a header", "thank you\r\nsee you soon\r\n", true, false},
        {"phrases under the vocabulary's header", "VOXLINE vocabulary 1\r\nthank you\r\n", true,
         false},
        {"phrases of a later version", "VOXLINE phrases 2\r\nthank you\r\n", true, false},
        {"phrases with a damaged line", "VOXLINE phrases 1\r\nthank you\r\nsee you 2day\r\n", true,
         false},
        {"an empty phrases file", "", true, false},
        {"words", "VOXLINE vocabulary 1\r\nthe\t9\r\nyou\t7\r\n", false, true},
        {"words without a header", "the\t9\r\nyou\t7\r\n", false, false},
        {"words under the phrases' header", "VOXLINE phrases 1\r\nthe\t9\r\n", false, false},
        {"words with a damaged line", "VOXLINE vocabulary 1\r\nthe\t9\r\nyou\tseven\r\n", false,
         false},
    };
    for (const auto& row : table) {
        TempDir dir;
        const std::filesystem::path path = dir.path() / "everyday.txt";
        testing::put(path, row.bytes);
        if (row.phrasesFile) {
            EverydayPhrases p;
            EXPECT_EQ(p.load(path), row.loads) << row.what;
            EXPECT_EQ(p.said.wordCount() == 0, !row.loads) << row.what;
        } else {
            Vocabulary v;
            EXPECT_EQ(v.load(path), row.loads) << row.what;
            EXPECT_EQ(v.contains("the"), row.loads) << row.what;
        }
    }
}

}  // namespace
}  // namespace voxline
