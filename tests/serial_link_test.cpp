// SPDX-License-Identifier: GPL-3.0-or-later
// The serial speech link on a real pseudo-terminal pair (socat): bytes on the wire, line
// settings, failures of opening, stalled and vanishing devices, and a file standing in.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "platform/errors.hpp"
#include "platform/port_speech_link.hpp"
#include "platform/serial/device_path.hpp"
#include "platform/serial/serial_speech_link.hpp"
#include "speech/port_settings.hpp"
#include "support/pty_pair.hpp"
#include "support/required.hpp"
#include "support/scoped_env.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using testing::PtyPair;

using testing::ScopedEnv;

std::string fileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What the program does for one utterance: the link takes it at once and writes it in the
// background, and the program then waits for the link's verdict on the line.
void speak(SpeechLink& link, std::string_view bytes) {
    link.send(bytes);
    while (!link.settle(20ms)) {
    }
    link.check();
}

// A 100-byte utterance ending with the carriage return, as the talk line sends it.
const std::string kFiller = std::string(99, 'x') + "\r";

class SerialLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VOXLINE_REQUIRE(PtyPair::socatAvailable(), "socat is not installed");
        pair.emplace();
        com1.emplace("VOXLINE_COM1", pair->devicePath());
        com2.emplace("VOXLINE_COM2", pair->devicePath());
    }

    std::optional<PtyPair> pair;
    std::optional<ScopedEnv> com1, com2;
    SerialSpeechLink link;
};

TEST_F(SerialLinkTest, UtterancesArriveByteForByteWithNothingAdded) {
    std::string everyByte;
    for (int i = 0; i < 499; ++i) everyByte += static_cast<char>((i * 7) % 256);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"plain line", "Hello, how are you?\r"},
        {"blank markers", "two\0\0\0words\0\r"s},
        {"only a CR", "\r"},
        {"line feeds are not turned into CR LF", "a\nb\r"},
        {"500 bytes of every value", everyByte + "\r"},
    };
    link.open(portSettingByNumber(9));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.send(c.bytes);
        EXPECT_EQ(pair->readFar(c.bytes.size(), 2s), c.bytes);
        EXPECT_EQ(pair->readFarUntilQuiet(100ms), "") << "the driver added bytes";
    }
}

// The stop key sends a hardware synthesizer nothing: no command to hush it is common to the
// models the port serves. The line sent before it arrives whole, and the link stays open.
TEST_F(SerialLinkTest, TheStopKeySendsTheSynthesizerNothing) {
    PortSpeechLink port(link, link);
    port.open(portSettingByNumber(9));
    port.send("Hello, how are you?\r");
    port.stopSpeaking();
    EXPECT_EQ(pair->readFar(20, 2s), "Hello, how are you?\r");
    EXPECT_EQ(pair->readFarUntilQuiet(200ms), "") << "the stop sent bytes";
    EXPECT_TRUE(port.isOpen());
    port.send("yes\r");
    EXPECT_EQ(pair->readFar(4, 2s), "yes\r");
}

TEST_F(SerialLinkTest, EverySettingOpensWithItsBaudRateAndStopBits) {
    for (int number = 1; number <= 16; ++number) {
        const PortSetting setting = portSettingByNumber(number);
        SCOPED_TRACE(setting.text);
        link.open(setting);
        ASSERT_TRUE(link.isOpen());
        EXPECT_EQ(link.devicePath(), pair->devicePath());
        EXPECT_FALSE(link.isStandIn());

        // A pseudo-terminal keeps the speed and stop bits; it forces 8 data bits, no parity.
        termios t{};
        ASSERT_EQ(::tcgetattr(pair->deviceFd(), &t), 0);
        EXPECT_EQ(cfgetospeed(&t), setting.baud == 2400 ? B2400 : B9600);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, setting.stopBits == 2);
        EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);

        const std::string line = "setting " + std::to_string(number) + "\r";
        link.send(line);
        EXPECT_EQ(pair->readFar(line.size(), 2s), line);
    }
    link.close();
    EXPECT_FALSE(link.isOpen());
}

TEST_F(SerialLinkTest, CloseIsIdempotentAndAClosedLinkRefusesToSend) {
    link.close();
    link.open(portSettingByNumber(10));
    link.open(portSettingByNumber(9));  // opening again replaces the open link
    link.send("once\r");
    EXPECT_EQ(pair->readFar(5, 2s), "once\r");
    link.close();
    link.close();
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(link.devicePath(), "");
    EXPECT_THROW(link.send("lost?\r"), DeviceTimeout);
    EXPECT_EQ(pair->readFarUntilQuiet(100ms), "");
}

TEST_F(SerialLinkTest, OpeningWhatIsNoDeviceIsUnavailableWithTheSystemsReason) {
    const fs::path socketPath = pair->dir() / "socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        std::string path;
        int error;
    } cases[] = {
        {(pair->dir() / "ttyS9").string(), ENOENT},
        {"/dev/voxline-no-such-port", ENOENT},
        {pair->dir().string(), EISDIR},
        {socketPath.string(), ENXIO},  // a node that open(2) cannot open
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ScopedEnv env("VOXLINE_COM1", c.path);
        try {
            link.open(portSettingByNumber(1));
            ADD_FAILURE() << "opened";
        } catch (const DeviceUnavailable& e) {
            EXPECT_EQ(e.osReason.rfind(std::strerror(c.error), 0), 0u) << e.osReason;
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
        EXPECT_FALSE(link.isOpen());
    }
    try {
        link.open(portSettingByNumber(1));
    } catch (const DeviceUnavailable& e) {
        EXPECT_NE(e.osReason.find("VOXLINE_COM1"), std::string::npos) << e.osReason;
    }
    ::close(sock);
}

TEST_F(SerialLinkTest, PermissionDeniedAsksAboutTheDevicesGroup) {
    struct stat st {};
    ASSERT_EQ(::stat(pair->devicePath().c_str(), &st), 0);
    ASSERT_EQ(::chmod(pair->devicePath().c_str(), 0), 0);
    const struct group* g = ::getgrgid(st.st_gid);
    const std::string group = (g != nullptr && st.st_gid != 0) ? g->gr_name : "dialout";
    const std::string expected =
        std::string(std::strerror(EACCES)) + " - is the user in the " + group + " group?";

    // Root opens any node, so the open is tried by a child that has given up root.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(out[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string reason = "opened";
        try {
            SerialSpeechLink unprivileged;
            unprivileged.open(portSettingByNumber(9));
        } catch (const DeviceUnavailable& e) {
            reason = e.osReason;
        } catch (...) {
            reason = "another error";
        }
        if (::write(out[1], reason.data(), reason.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string reason;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) reason.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(reason, expected);
}

TEST_F(SerialLinkTest, AStalledFarEndEndsInDeviceTimeoutWithinTheDeadline) {
    link.open(portSettingByNumber(9));
    pair->stop();
    // Sends go through while the pseudo-terminal has room; the send that cannot finish gives
    // up after its 105 ms on the wire plus one second, instead of hanging. Near the end the
    // kernel makes room again without waking a writer in poll: a send that meets that must
    // still finish quickly, not at its deadline.
    int sent = 0, slowest = 0;
    long long failedSendMs = -1, slowestMs = 0;
    for (; sent < 2000 && failedSendMs < 0; ++sent) {
        const Clock::time_point start = Clock::now();
        try {
            speak(link, kFiller);
            if (millisecondsSince(start) > slowestMs) {
                slowestMs = millisecondsSince(start);
                slowest = sent;
            }
        } catch (const DeviceTimeout& e) {
            failedSendMs = millisecondsSince(start);
            EXPECT_NE(std::string(e.what()).find(" took "), std::string::npos) << e.what();
        }
    }
    ASSERT_GE(failedSendMs, 0) << "the stalled line took " << sent << " utterances";
    // A send that finds room never sits out the deadline that the failed send ran into.
    EXPECT_LT(2 * slowestMs, failedSendMs) << "send " << slowest << " waited for room";
    EXPECT_GT(sent, 10);
    EXPECT_GE(failedSendMs, 1000);
    EXPECT_LT(failedSendMs, 6000);
    EXPECT_FALSE(link.isOpen()) << "a timed-out link is closed";
    const Clock::time_point start = Clock::now();
    link.close();
    EXPECT_LT(millisecondsSince(start), 1000) << "closing waited for the stalled line to drain";
}

// 100 kB take 104 s on the wire at 9600 baud: none of that time may be spent by the caller
// when the line takes nothing. The line is given up a second after it last took a byte, and a
// close meanwhile waits no longer than that.
TEST_F(SerialLinkTest, ALongUtteranceOnAStalledLineNeverHoldsTheCaller) {
    const std::string line = std::string(100'000, 'x') + "\r";
    pair->stop();
    for (const bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed while stalled" : "judged");
        link.open(portSettingByNumber(9));
        Clock::time_point start = Clock::now();
        link.send(line);
        EXPECT_LT(millisecondsSince(start), 500) << "send waited for the line";
        if (closeEarly) {
            start = Clock::now();
            link.close();
            EXPECT_LT(millisecondsSince(start), 2000);
            EXPECT_FALSE(link.isOpen());
            continue;
        }
        while (!link.settle(20ms)) {
        }
        const long long judgedMs = millisecondsSince(start);
        EXPECT_GE(judgedMs, 1000);
        EXPECT_LT(judgedMs, 3000);
        EXPECT_THROW(link.check(), DeviceTimeout);
        EXPECT_FALSE(link.isOpen()) << "a timed-out link is closed";
    }
}

TEST_F(SerialLinkTest, CloseOnAStalledLineReturnsPromptly) {
    link.open(portSettingByNumber(1));
    pair->stop();
    for (int i = 0; i < 40; ++i) link.send(kFiller);  // 4000 bytes queued, none carried
    const Clock::time_point start = Clock::now();
    link.close();
    // Draining them at 2400 baud would take 4000 / 240 = 16.7 s.
    EXPECT_LT(millisecondsSince(start), 5000);
    EXPECT_FALSE(link.isOpen());
}

TEST_F(SerialLinkTest, AVanishingDeviceEndsInDeviceTimeoutAtOnce) {
    link.open(portSettingByNumber(9));
    pair->kill();
    // The send ends because the device is gone, not at its deadline.
    try {
        speak(link, "anyone there?\r");
        ADD_FAILURE() << "sent to a device that is gone";
    } catch (const DeviceTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("went away"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(link.isOpen());
}

TEST_F(SerialLinkTest, ADeviceVanishingWhileASendWaitsEndsTheWaitEarly) {
    link.open(portSettingByNumber(9));
    pair->stop();
    ASSERT_GT(pair->fillDevice(), 0u);
    // The send now waits for room; pulling the device away must end that wait at once
    // rather than at the deadline (about 1.1 s).
    std::thread unplug([this] {
        std::this_thread::sleep_for(300ms);
        pair->kill();
    });
    const Clock::time_point start = Clock::now();
    try {
        speak(link, kFiller);
        ADD_FAILURE() << "sent to a device that is gone";
    } catch (const DeviceTimeout& e) {
        EXPECT_NE(std::string(e.what()).find("went away"), std::string::npos) << e.what();
    }
    const long long ms = millisecondsSince(start);
    unplug.join();
    EXPECT_GE(ms, 250) << "the send did not wait for room";
    EXPECT_FALSE(link.isOpen());
    const Clock::time_point closing = Clock::now();
    link.close();
    EXPECT_LT(millisecondsSince(closing), 1000);
}

TEST(SerialDevicePath, ComPortsFollowTheEnvironmentWithVoiceAndTtyS1Defaults) {
    const struct {
        std::optional<std::string> com1, com2;
        const char* path1;
        const char* path2;
    } cases[] = {
        {std::nullopt, std::nullopt, "voice", "/dev/ttyS1"},
        {"/dev/ttyUSB0", std::nullopt, "/dev/ttyUSB0", "/dev/ttyS1"},
        {std::nullopt, "/dev/serial/by-id/usb-FTDI-if00", "voice",
         "/dev/serial/by-id/usb-FTDI-if00"},
        {"", "", "voice", "/dev/ttyS1"},  // set but empty is as unset
        {"/dev/ttyS0", "voice", "/dev/ttyS0", "voice"},
        {"/tmp/speech.txt", "/dev/ttyACM0", "/tmp/speech.txt", "/dev/ttyACM0"},
    };
    for (const auto& c : cases) {
        ScopedEnv e1("VOXLINE_COM1", c.com1);
        ScopedEnv e2("VOXLINE_COM2", c.com2);
        EXPECT_EQ(devicePathForPort(1), c.path1);
        EXPECT_EQ(devicePathForPort(2), c.path2);
    }
}

TEST(SerialStandIn, AFileStandsInForTheDeviceAndGetsEachUtteranceAppended) {
    std::string pattern = (fs::temp_directory_path() / "voxline-standin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path out = dir / "out.txt";
    std::ofstream(out, std::ios::binary) << "earlier\r";
    ScopedEnv env("VOXLINE_COM2", out.string());

    SerialSpeechLink link;
    link.open(portSettingByNumber(16));
    EXPECT_TRUE(link.isStandIn());
    const std::string first = "blank\0\0marker\r"s;
    const std::string second = std::string(600, 'w') + "\n\r";
    link.send(first);
    EXPECT_EQ(fileBytes(out), "earlier\r" + first);
    link.send(second);
    link.close();
    EXPECT_EQ(fileBytes(out), "earlier\r" + first + second);

    link.open(portSettingByNumber(2));  // opened again: still appends
    link.send("third\r");
    link.close();
    EXPECT_EQ(fileBytes(out), "earlier\r" + first + second + "third\r");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace voxline
