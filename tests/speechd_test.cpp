// SPDX-License-Identifier: GPL-3.0-or-later
// speech-dispatcher as the voice: what the service is sent, that each utterance ends before the
// next begins, how a missing, hanging or lost service is reported, and the list of voices.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.hpp"
#include "platform/speechd/speechd_speech_link.hpp"
#include "platform/voice/spoken_text.hpp"
#include "speech/number_words.hpp"
#include "speech/port_settings.hpp"
#include "support/disk_audio.hpp"
#include "support/headless.hpp"
#include "support/pty_process.hpp"
#include "support/ssip_server.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using namespace std::string_literals;
using speechd::SpeechdSpeechLink;
using testing::eventually;
using testing::ScopedEnv;
using testing::SsipServer;
using testing::TempDir;

// Both names are moved into the settings. Left out, they set the fields to empty rather than
// leaving whatever VoiceSettings starts with.
voice::VoiceSettings service(std::string module = "", std::string voiceName = "") {
    voice::VoiceSettings s;
    s.engine = voice::VoiceEngine::Speechd;
    s.module = std::move(module);
    s.voice = std::move(voiceName);
    return s;
}

// The first position of `what`, or v.size() when it is absent. An absent entry so ranks after
// every real one, and callers check for presence by comparing with the size.
std::size_t indexOf(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<std::size_t>(std::find(v.begin(), v.end(), what) - v.begin());
}

TEST(SpeechdLink, TheVoiceIsChosenAndEachUtteranceIsSentWholeAfterTheLastHasEnded) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    {
        SpeechdSpeechLink link(service("espeak-ng", "English (America)"));
        link.open(portSettingByNumber(9));
        link.send("I am 4t5 years old\r");
        // Two utterances in one send. The s suffix keeps the NUL inside the string, where a plain
        // literal would end at it, and the second utterance starts with a dot because a lone dot
        // on a line ends a message in the service's protocol.
        link.send("good\0morning\r.a line that begins with a dot\r"s);
        // No carriage return yet, so this piece has to wait for the next send and be spoken with
        // it as "in pieces".
        link.send("in ");
        link.send("pieces\r");
        // Five sends carry four carriage returns, so message 4 is the last to end.
        ASSERT_TRUE(
            eventually([&] { return indexOf(server.record(), "END 4") < server.record().size(); }));
    }
    EXPECT_EQ(server.texts(),
              (std::vector<std::string>{"I am forty-five years old", "good morning",
                                        ".a line that begins with a dot", "in pieces"}));
    const std::vector<std::string> r = server.record();
    // The choice, in the service's terms: 175 words a minute and volume 100 are its normal 0.
    const std::vector<std::string> settings = {
        "SET SELF OUTPUT_MODULE espeak-ng", "SET SELF SYNTHESIS_VOICE English (America)",
        "SET SELF RATE 0", "SET SELF VOLUME 0", "SET SELF PRIORITY MESSAGE"};
    // Each setting must stand at or after the one before it; starting from 0 lets the first stand
    // anywhere.
    std::size_t last = 0;
    for (const std::string& s : settings) {
        const std::size_t at = indexOf(r, s);
        ASSERT_LT(at, r.size()) << s;
        EXPECT_GE(at, last) << s;
        last = at;
    }
    // With no SPEAK in the record the index would be its size and this would pass; the count of
    // four below covers that case.
    EXPECT_LT(last, indexOf(r, "SPEAK"));
    // Each SPEAK comes after the end of every message before it.
    int spoken = 0, ended = 0;
    // SPEAK, END 1, SPEAK passes, with one spoken and one ended at the second SPEAK. SPEAK, SPEAK
    // fails there, with one against none.
    for (const std::string& line : r) {
        if (line == "SPEAK") {
            EXPECT_EQ(spoken, ended) << "a message was sent while another was being spoken";
            ++spoken;
        }
        if (line.starts_with("END ")) ++ended;
    }
    EXPECT_EQ(spoken, 4);
}

// The service's rate runs from -100 to +100 with 0 its normal pace: 80 words a minute (the
// slowest) is its -100, 175 its 0, 450 (the fastest) its +100, in a straight line between.
TEST(SpeechdLink, TheRateInWordsAMinuteIsTheServicesRateOnAStraightLineEachSideOf175) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    const struct {
        int wpm;
        const char* sent;
    } rows[] = {
        {80, "SET SELF RATE -100"}, {156, "SET SELF RATE -20"}, {175, "SET SELF RATE 0"},
        {230, "SET SELF RATE 20"},  {340, "SET SELF RATE 60"},  {450, "SET SELF RATE 100"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wpm);
        const std::size_t before = server.record().size();
        voice::VoiceSettings s = service();
        s.rate = row.wpm;
        SpeechdSpeechLink link(s);
        link.open(portSettingByNumber(9));
        const std::vector<std::string> r = server.record();
        std::vector<std::string> rates;
        for (std::size_t i = before; i < r.size(); ++i)
            if (r[i].starts_with("SET SELF RATE ")) rates.push_back(r[i]);
        EXPECT_EQ(rates, std::vector<std::string>{row.sent});
    }
}

// A message the service reports cancelled (703) has ended as surely as one it reports spoken
// (702): the next line is sent at once, not after a wait for an end that never comes.
TEST(SpeechdLink, AMessageReportedCancelledHasEnded) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    server.reportCancelled = true;
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    SpeechdSpeechLink link(service());
    link.open(portSettingByNumber(9));
    link.send("one\rtwo\rthree\r");
    ASSERT_TRUE(eventually([&] { return server.texts().size() == 3; }))
        << "the lines after a cancelled message were never sent";
    EXPECT_EQ(server.texts(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(link.isOpen());
}

// The real program with the service as COM1's voice: lines typed faster than they are spoken,
// then F10. The lines still queued are all spoken when they fit in the five seconds the program
// gives them; when they do not, the program ends within those five seconds all the same.
TEST(SpeechdLink, TheLinesQueuedAtF10AreSpokenWithinFiveSeconds) {
    using namespace std::chrono;
    const std::vector<std::string> lines = {"good morning", "how are you", "lovely weather",
                                            "see you soon"};
    const struct {
        const char* name;
        milliseconds speaking;  // each line's
        bool allSpoken;
    } cases[] = {
        {"four lines of half a second", milliseconds(500), true},
        {"four lines of three seconds", milliseconds(3000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        testing::writeStandardFiles(dir.path());
        SsipServer server(dir.path() / "speechd.sock");
        server.speakingTime = c.speaking;
        testing::PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.workDir = dir.path();
        o.env = {{"SDL_AUDIODRIVER", "dummy"},
                 {"VOXLINE_COM1", ""},
                 {"VOXLINE_VOICE", "speechd"},
                 {"SPEECHD_ADDRESS", server.address()}};
        testing::PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", 20000)) << p.screen().dump();
        std::string keys;
        for (const std::string& line : lines) keys += line + "<enter>";
        p.type(keys);
        ASSERT_TRUE(p.waitForText("See you soon", 20000)) << p.screen().dump();
        const auto f10 = steady_clock::now();
        p.type("<f10>");
        const std::optional<int> status = p.waitExit(20000);
        const auto took = duration_cast<milliseconds>(steady_clock::now() - f10);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        // Five seconds, and what the end takes besides on a loaded machine.
        EXPECT_LT(took, milliseconds(5000 + 2000)) << took.count() << " ms from F10 to the end";
        if (c.allSpoken) {
            // Each as the talk line sends it, its last word followed by its blank.
            std::vector<std::string> sent;
            for (const std::string& line : lines) sent.push_back(line + " ");
            EXPECT_EQ(server.texts(), sent);
        } else {
            EXPECT_LT(server.texts().size(), lines.size());
        }
    }
}

// A text as a listener hears it: a lone digit is its English word, and blanks between words are
// one blank.
std::string asHeard(const std::string& text) {
    static const char* const digitWords[] = {"zero", "one", "two",   "three", "four",
                                             "five", "six", "seven", "eight", "nine"};
    std::istringstream in(text);
    std::string heard;
    for (std::string word; in >> word;) {
        if (word.size() == 1 && word[0] >= '0' && word[0] <= '9') word = digitWords[word[0] - '0'];
        heard += (heard.empty() ? "" : " ") + word;
    }
    return heard;
}

// The text each engine is given for a number made by the number rules reads as the number in
// plain English: the service's as it receives it, and the built-in engines' as the voice hands
// it to them. The forms made for the hardware synthesizer ("6 teen", "4t5") never reach an
// engine as they are.
TEST(SpeechdLink, EachEngineIsGivenTheNumberInPlainEnglish) {
    const struct {
        const char* digits;
        const char* english;
    } table[] = {
        {"7", "seven"},
        {"13", "thirteen"},
        {"16", "sixteen"},
        {"45", "forty-five"},
        {"98", "ninety-eight"},
        {"105", "one hundred and five"},
        {"2005", "two thousand and five"},
        {"12345", "twelve thousand three hundred and forty-five"},
        {"110000", "one hundred and ten thousand"},
        {"1025000", "one million twenty-five thousand"},
        {"1234567890", "1234567890"},  // ten digits are sent as they are
    };
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    std::vector<std::string> sent;
    {
        SpeechdSpeechLink link(service());
        link.open(portSettingByNumber(9));
        for (const auto& row : table) {
            std::string digits = row.digits, part1, part2;
            numberToWords(digits, part1, part2);
            sent.push_back("it is " + part1 + part2);
            link.send(sent.back() + "\r");
        }
        ASSERT_TRUE(eventually([&] { return server.texts().size() == sent.size(); }));
    }
    const std::vector<std::string> received = server.texts();
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(std::string(table[i].digits) + " sent as \"" + sent[i] + "\"");
        const std::string english = std::string("it is ") + table[i].english;
        EXPECT_EQ(asHeard(received[i]), english)
            << "the service received \"" << received[i] << "\"";
        const std::string builtIn = voice::spokenText(sent[i]);
        EXPECT_EQ(asHeard(builtIn), english)
            << "the built-in engines are given \"" << builtIn << "\"";
    }
}

// The stop key during a message: the service is told CANCEL SELF at once, the line queued
// behind it is never sent, the link stays open for the next line; a new rate is set on the
// service before the next message.
TEST(SpeechdLink, AStopCancelsTheMessageAndDropsTheQueueAndANewRateIsSetBeforeTheNext) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    server.speakingTime = std::chrono::seconds(5);
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    SpeechdSpeechLink link(service("espeak-ng", ""));
    link.open(portSettingByNumber(9));
    link.send("a long line\rthe line behind it\r");
    ASSERT_TRUE(eventually(
        [&] { return indexOf(server.record(), "TEXT a long line") < server.record().size(); }));
    const auto stop = std::chrono::steady_clock::now();
    link.stopSpeaking();
    ASSERT_TRUE(link.waitUntilSpoken(std::chrono::seconds(2)));
    EXPECT_LT(std::chrono::steady_clock::now() - stop, std::chrono::seconds(2));
    EXPECT_LT(indexOf(server.record(), "CANCELLED 1"), server.record().size()) << [&] {
        std::string seen = "the service saw:";
        for (const std::string& r : server.record()) seen += "\n  " + r;
        return seen;
    }();
    voice::VoiceSettings fast = service("espeak-ng", "");
    fast.rate = 450;
    EXPECT_EQ(link.chooseVoice(fast), "");
    link.send("the next line\r");
    ASSERT_TRUE(link.waitUntilSpoken(std::chrono::seconds(10)));
    EXPECT_EQ(server.texts(), (std::vector<std::string>{"a long line", "the next line"}));
    const std::vector<std::string> r = server.record();
    // 450 words a minute on the service's scale: (450 - 175) * 100 / 275.
    const std::size_t rate = indexOf(r, "SET SELF RATE 100");
    EXPECT_LT(rate, indexOf(r, "TEXT the next line"));
}

TEST(SpeechdLink, AMissingHangingOrRefusingServiceIsUnavailableWithTheReason) {
    TempDir dir;
    // Gives the reason of a failed open, or "opened", which contains none of the reasons looked
    // for, so an open that wrongly succeeds fails the caller's check.
    const auto unavailable = [](const voice::VoiceSettings& s) -> std::string {
        SpeechdSpeechLink link(s);
        try {
            link.open(portSettingByNumber(9));
        } catch (const DeviceUnavailable& e) {
            EXPECT_FALSE(link.isOpen());
            // After a failed open a line must raise the time-out, not vanish without a word.
            EXPECT_THROW(link.send("x\r"), DeviceTimeout);
            return e.osReason;
        }
        return "opened";
    };
    {
        // Nothing listens at this path, and the reason must name the socket so that the user can
        // see which address was tried.
        ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:" + (dir.path() / "none.sock").string());
        const std::string why = unavailable(service());
        EXPECT_NE(why.find("none.sock"), std::string::npos) << why;
    }
    {
        // Here the socket exists, so connecting is not what fails: the open has to give up waiting
        // by itself.
        SsipServer hanging(dir.path() / "hanging.sock", /*silent=*/true);
        ScopedEnv address("SPEECHD_ADDRESS", hanging.address());
        const std::string why = unavailable(service());
        EXPECT_NE(why.find("did not answer"), std::string::npos) << why;
    }
    // One server serves both rows, since each call makes a link of its own. The second row names
    // the module flite, and the reason must be about its voice.
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    const struct {
        voice::VoiceSettings settings;
        const char* reason;
    } table[] = {
        {service("festival"), "no module \"festival\""},
        {service("flite", "Klingon"), "no voice \"Klingon\""},
    };
    for (const auto& row : table) {
        const std::string why = unavailable(row.settings);
        EXPECT_NE(why.find(row.reason), std::string::npos) << why;
    }
}

TEST(SpeechdLink, AServiceThatGoesAwayIsATimeOutAtTheNextLine) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    SpeechdSpeechLink link(service());
    link.open(portSettingByNumber(9));
    link.send("hello\r");
    // The first line must have arrived before the server stops, or its loss could be mistaken for
    // that of the next line.
    ASSERT_TRUE(eventually([&] { return server.texts().size() == 1; }));
    server.stop();
    std::string why;
    // A line sent just after the stop may still be accepted before the loss shows, so the send is
    // repeated until one throws.
    ASSERT_TRUE(eventually([&] {
        try {
            link.send("are you there\r");
        } catch (const DeviceTimeout& e) {
            why = e.what();
            return true;
        }
        return false;
    }));
    EXPECT_NE(why.find("speech-dispatcher"), std::string::npos) << why;
    // The link closes itself on the loss; the test never closes it.
    EXPECT_FALSE(link.isOpen());
}

// Runs the command through the shell and splits its standard output into lines. A pipe that cannot
// be opened gives an empty list, and the exit status is not looked at.
std::vector<std::string> linesOf(const std::string& command) {
    std::vector<std::string> lines;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return lines;
    char buffer[512];
    // Gathered whole before splitting: a line longer than 511 characters comes from fgets in
    // several pieces.
    std::string all;
    while (fgets(buffer, sizeof buffer, p) != nullptr) all += buffer;
    pclose(p);
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ListVoices, EveryVoiceOfBothEnginesAndOfTheServiceInTheVariablesForm) {
    TempDir dir;
    SsipServer server(dir.path() / "speechd.sock");
    ScopedEnv address("SPEECHD_ADDRESS", server.address());
    // The program inherits SPEECHD_ADDRESS, so the service's voices it lists are those of the
    // test's server.
    const std::vector<std::string> listed = linesOf(std::string(VOXLINE_BINARY) + " --list-voices");
    const std::set<std::string> got(listed.begin(), listed.end());
    // espeak-ng's own list names each voice's file in its fifth column.
    std::set<std::string> want;
    for (const std::string& line : linesOf("espeak-ng --voices")) {
        std::istringstream in(line);
        std::string priority, language, gender, name, file;
        in >> priority >> language >> gender >> name >> file;
        // Skips the heading, rows with fewer than five columns, and the MBROLA voices under mb/,
        // which need voice data of their own.
        if (priority == "Pty" || file.empty() || file.starts_with("mb/")) continue;
        want.insert("espeak:" + file);
    }
    // If the espeak-ng command gave nothing, the check below would pass without looking at one of
    // its voices.
    ASSERT_GT(want.size(), 50u);
    for (const char* v : {"flite:cmu_us_slt", "flite:cmu_us_rms", "flite:cmu_us_awb", "speechd",
                          "speechd:espeak-ng:English (America)", "speechd:flite:kal16"})
        want.insert(v);
    // Only absence is an error: the program may list more than is wanted here.
    for (const std::string& w : want) EXPECT_TRUE(got.count(w)) << w << " is not listed";
}

}  // namespace
}  // namespace voxline
