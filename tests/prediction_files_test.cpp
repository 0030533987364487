// The prediction's two files at the largest the program accepts, and a setting file that is
// refused. The reads that could grow memory run in a child under an address-space limit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/line_file.hpp"
#include "predict/model_file.hpp"
#include "support/limited_child.hpp"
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

}  // namespace
}  // namespace voxline
