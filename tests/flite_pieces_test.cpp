// SPDX-License-Identifier: GPL-3.0-or-later
// flite holds a whole utterance in memory before its first sample: a long line is given to it
// in pieces. Where the pieces are cut, and that a line of the largest size is heard whole in
// flat memory, in a child under an address-space limit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/voice/spoken_pieces.hpp"
#include "platform/voice/synthesis_engine.hpp"
#include "support/limited_child.hpp"

namespace voxline {
namespace {

using namespace std::chrono_literals;
using voice::maxSpokenPiece;
using voice::spokenPieces;

std::string repeated(const std::string& s, std::size_t bytes) {
    std::string out;
    while (out.size() + s.size() <= bytes) out += s;
    return out;
}

TEST(SpokenPieces, ALongTextIsCutAtSentencesThenClausesThenBlanksAndNothingIsLost) {
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";  // 45 bytes
    const std::string clause = "one two three four five, ";                        // 25 bytes
    const std::string words = "alpha beta gamma ";                                 // 17 bytes
    const std::string euro = "\xE2\x82\xAC";  // a character of three bytes
    const struct {
        const char* what;
        std::string text;
        std::vector<std::size_t> lengths;  // of the first pieces
    } table[] = {
        {"a line within the bound is whole",
         repeated(sentence, maxSpokenPiece),
         {repeated(sentence, maxSpokenPiece).size()}},
        {"sentences go whole, as many as fit", repeated(sentence, 1000), {4 * 45 - 1}},
        {"a number's point is no sentence's end",
         std::string(maxSpokenPiece - 10, 'a') + " 3.5 b, " + std::string(300, 'c'),
         {maxSpokenPiece - 10 + 7}},  // after "b,"
        {"without sentences, clauses", repeated(clause, 1000), {8 * 25 - 1}},
        {"without marks, blanks", repeated(words, 1000), {11 * 17 + 11}},  // after "beta "
        {"without blanks, the bound", std::string(1000, 'x'), {maxSpokenPiece}},
        {"never inside a character", "x" + repeated(euro, 999), {1 + 66 * 3}},
    };
    for (const auto& row : table) {
        const std::vector<std::string_view> pieces = spokenPieces(row.text);
        std::string joined;
        for (const std::string_view p : pieces) {
            EXPECT_LE(p.size(), maxSpokenPiece) << row.what;
            EXPECT_FALSE(p.empty()) << row.what;
            joined += p;
        }
        EXPECT_EQ(joined, row.text) << row.what;
        ASSERT_GE(pieces.size(), row.lengths.size()) << row.what;
        for (std::size_t i = 0; i < row.lengths.size(); ++i)
            EXPECT_EQ(pieces[i].size(), row.lengths[i]) << row.what << ", piece " << i;
    }
}

long highWaterKb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

// Each flite voice says one sentence alone, then the sentence again and again to the
// largest phrase a macro holds: the long line is heard whole, about as long as its sentences
// alone, and the memory it costs is what one sentence costs. One test a voice: each takes
// most of a minute of synthesis on a busy machine.
class FliteLargestLine : public ::testing::TestWithParam<const char*> {};

TEST_P(FliteLargestLine, IsHeardWholeInFlatMemory) {
    const std::string sentence = "Please bring me a glass of water when you have a moment. ";
    const std::string longLine = repeated(sentence, 10000);
    const std::size_t times = longLine.size() / sentence.size();
    {
        const char* name = GetParam();
        const testing::LimitedRun run = testing::runLimited(
            [&] {
                std::string why;
                auto engine = voice::makeSynthesisEngine(voice::VoiceEngine::Flite, why);
                voice::VoiceSettings s;
                s.engine = voice::VoiceEngine::Flite;
                s.voice = name;
                if (!engine || !engine->load(s).empty()) return 2;
                std::size_t samples = 0;
                const voice::SynthesisEngine::Sink count = [&](const std::int16_t*, std::size_t n) {
                    samples += n;
                    return true;
                };
                engine->speak(sentence, count);
                const std::size_t alone = samples;
                const long before = highWaterKb();
                samples = 0;
                engine->speak(longLine, count);
                const long grown = highWaterKb() - before;
                std::printf("%s: %zu samples alone, %zu for %zu times, %ld kB more\n", name, alone,
                            samples, times, grown);
                // Sentences said together lose some of the pauses between them.
                if (samples < alone * times * 8 / 10 || samples > alone * times) return 3;
                // A sanitizer's quarantine keeps every freed block: its figure says nothing.
                return grown < 16 * 1024 || testing::sanitizedBuild ? 0 : 4;
            },
            256u << 20, 512 * 1024, 120s);
        std::printf("%s", run.out.c_str());
        EXPECT_TRUE(run.status && WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0)
            << name << ": status " << (run.status ? *run.status : -1)
            << (run.overMemory ? " over memory" : "") << " " << run.out << run.err.substr(0, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(EachVoice, FliteLargestLine,
                         ::testing::Values("cmu_us_slt", "cmu_us_rms", "cmu_us_awb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
}  // namespace voxline
