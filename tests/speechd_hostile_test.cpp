// SPDX-License-Identifier: GPL-3.0-or-later
// speech-dispatcher services that misbehave, each a server of the test's own in one mode: an
// endless reply, events while idle, slow answers, names with escape codes. Whatever they do,
// memory stays bounded, typed lines are spoken, every wait ends in time, ending signals are
// answered, and none of their bytes reaches the terminal or goes back as a command unchecked.
// Every case that could grow memory runs in a child process under an address-space limit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.hpp"
#include "platform/speechd/speechd_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/disk_audio.hpp"
#include "support/limited_child.hpp"
#include "support/pty_process.hpp"
#include "support/scoped_env.hpp"
#include "support/ssip_server.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using namespace std::chrono_literals;
using speechd::SpeechdSpeechLink;
using testing::LimitedRun;
using testing::ScopedEnv;
using testing::SsipServer;
using Mode = testing::SsipServer::Mode;

constexpr std::size_t childAddressSpace = 256u << 20;  // above what the test holds at the fork
constexpr std::size_t programAddressSpace = 2048u << 20;
constexpr long residentBoundKb = 300 * 1024;

voice::VoiceSettings service() {
    voice::VoiceSettings s;
    s.engine = voice::VoiceEngine::Speechd;
    s.module.clear();
    s.voice.clear();
    return s;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

std::string describe(const LimitedRun& r) {
    return "status " + (r.status ? std::to_string(*r.status) : std::string("none (killed)")) +
           (r.overMemory ? ", over its memory bound" : "") + ", " + std::to_string(r.took.count()) +
           " ms, stderr: " + r.err.substr(0, 500);
}

// The link's opening, in a child: 0 when it was refused, with the reason on stderr.
int openingRefused() {
    SpeechdSpeechLink link(service());
    try {
        link.open(portSettingByNumber(9));
    } catch (const DeviceUnavailable& e) {
        std::fprintf(stderr, "%s\n", e.osReason.c_str());
        return 0;
    }
    return 1;
}

// The services of the cases in a child run in that child: a process with threads is not forked.
TEST(HostileSpeechService, AnEndlessReplyIsRefusedInTimeWithMemoryBounded) {
    const LimitedRun opening = testing::runLimited(
        [] {
            SsipServer server({}, Mode::EndlessReply);
            ScopedEnv address("SPEECHD_ADDRESS", server.address());
            return openingRefused();
        },
        childAddressSpace, residentBoundKb, 20s);
    EXPECT_TRUE(exitedWith(opening.status, 0)) << describe(opening);
    EXPECT_LT(opening.took, SpeechdSpeechLink::answerBound + 1s) << describe(opening);
    EXPECT_NE(opening.err.find("4 MiB"), std::string::npos) << describe(opening);

    SsipServer server({}, Mode::EndlessReply);

    const LimitedRun listing =
        testing::runProgramLimited({"--list-voices"}, {{"SPEECHD_ADDRESS", server.address()}},
                                   programAddressSpace, residentBoundKb, 30s);
    EXPECT_TRUE(exitedWith(listing.status, 0)) << describe(listing);
    EXPECT_LT(listing.took, 10s) << describe(listing);
    EXPECT_NE(listing.err.find("speech-dispatcher"), std::string::npos) << listing.err;
}

// A stream of end events for messages never sent, from the moment the opening is done. The
// line is spoken, and the link's end does not wait on the stream: an end that waited for the
// service would take the whole bound of an answer, so the end alone is timed against it.
TEST(HostileSpeechService, EventsWhileIdleAreDroppedAndTheLineIsStillSpoken) {
    const LimitedRun run = testing::runLimited(
        [] {
            SsipServer server({}, Mode::EventsWhileIdle);
            ScopedEnv address("SPEECHD_ADDRESS", server.address());
            std::optional<SpeechdSpeechLink> link(std::in_place, service());
            try {
                link->open(portSettingByNumber(9));
            } catch (const DeviceUnavailable& e) {
                std::fprintf(stderr, "%s\n", e.osReason.c_str());
                return 3;
            }
            std::this_thread::sleep_for(300ms);  // the stream has begun
            link->send("hello there\r");
            if (!link->waitUntilSpoken(5s)) return 2;
            if (server.texts() != std::vector<std::string>{"hello there"}) return 4;
            const auto endStart = std::chrono::steady_clock::now();
            link.reset();
            const auto ended = std::chrono::steady_clock::now() - endStart;
            std::fprintf(stderr, "the end took %lld ms\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::milliseconds>(ended).count()));
            return ended < SpeechdSpeechLink::answerBound ? 0 : 5;
        },
        childAddressSpace, residentBoundKb, 20s);
    EXPECT_TRUE(exitedWith(run.status, 0)) << describe(run);
}

TEST(HostileSpeechService, ASlowServiceIsRefusedWithinTheOpeningsBound) {
    SsipServer server({}, Mode::SlowAnswers);
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    SpeechdSpeechLink link(service());
    const auto start = std::chrono::steady_clock::now();
    try {
        link.open(portSettingByNumber(9));
        ADD_FAILURE() << "a service that takes 1.5 s over each answer was opened";
    } catch (const DeviceUnavailable& e) {
        EXPECT_NE(e.osReason.find("5 s"), std::string::npos) << e.osReason;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              SpeechdSpeechLink::openingBound + server.answerDelay);
}

// The program itself on COM9 with the service as its voice.
testing::PtyOptions programOnTheService(const testing::TempDir& dir, const SsipServer& server) {
    testing::put(dir.path() / "Voxline.cfg",
                 testing::crlfLines({"9", "2", "1", "L", "3", "0", "", "", "O", "1"}));
    testing::put(dir.path() / "Word.dic", testing::crlfLines({"WINE", "wyne"}));
    testing::put(dir.path() / "Macro.Lst", testing::crlfLines({"T", "the", "the"}));
    testing::PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"SPEECHD_ADDRESS", server.address()}, {"VOXLINE_VOICE", "speechd"}};
    o.addressSpace = programAddressSpace;
    return o;
}

TEST(HostileSpeechService, TheProgramAnswersSIGTERMAtOnceWhateverTheServiceDoes) {
    for (Mode mode : {Mode::SlowAnswers, Mode::EventsWhileIdle}) {
        SCOPED_TRACE(mode == Mode::SlowAnswers ? "slow answers" : "events while idle");
        testing::TempDir dir;
        SsipServer server({}, mode);
        testing::PtyProcess p(programOnTheService(dir, server));
        if (mode == Mode::SlowAnswers) {
            // In the middle of the opening.
            p.readFor(1500);
        } else {
            ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
            p.type("hello<enter>");
            ASSERT_TRUE(testing::eventually([&] { return !server.texts().empty(); }, 5s));
            EXPECT_EQ(server.texts()[0], "hello ");
        }
        const auto signalled = std::chrono::steady_clock::now();
        p.signal(SIGTERM);
        const auto status = p.waitExit(10000);
        EXPECT_TRUE(exitedWith(status, 0));
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
    }
}

TEST(HostileSpeechService, NamesWithEscapeCodesNeverReachTheTerminalNorGoBackAsCommands) {
    SsipServer server({}, Mode::EscapeNames);
    const LimitedRun listing =
        testing::runProgramLimited({"--list-voices"}, {{"SPEECHD_ADDRESS", server.address()}},
                                   programAddressSpace, residentBoundKb, 30s);
    ASSERT_TRUE(exitedWith(listing.status, 0)) << describe(listing);
    for (const std::string* text : {&listing.out, &listing.err})
        for (char c : *text)
            EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127))
                << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " in " << *text;
    EXPECT_NE(listing.out.find("\nspeechd:espeak-ng:Plain\n"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("evil"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("speechd:two"), std::string::npos) << listing.out;
    EXPECT_NE(listing.err.find("left out"), std::string::npos) << listing.err;
    // Every command the service received is one line of printable bytes.
    for (const std::string& line : server.record()) {
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) {
            return c >= 32 && c < 127;
        })) << line;
        EXPECT_FALSE(line.starts_with("SET SELF OUTPUT_MODULE two")) << line;
    }
}

}  // namespace
}  // namespace voxline
