// SPDX-License-Identifier: GPL-3.0-or-later
// The bounded waits of the serial driver: the handshake-line wait (lines read through a
// stand-in for the TIOCMGET call) and the deadline write on real pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/serial/deadline_write.hpp"
#include "platform/serial/modem_lines.hpp"

namespace voxline {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

constexpr int kReady = TIOCM_DSR | TIOCM_CTS;

TEST(SerialModemLines, TheWaitEndsWhenTheLinesComeUpOrTheBudgetRunsOut) {
    const struct {
        const char* name;
        int linesAfterDelay;  // lines reported from `delay` on; before that only DTR
        std::chrono::milliseconds delay;
        int error;  // a failing read
        LineWait outcome;
        long long minMs, maxMs;
    } cases[] = {
        // The upper bounds only tell "did not wait out the budget" from "did", so that a
        // loaded machine never fails them.
        {"already up", kReady, 0ms, 0, LineWait::Up, 0, 700},
        {"up after 60 ms", kReady | TIOCM_CAR, 60ms, 0, LineWait::Up, 55, 700},
        {"only DSR comes up", TIOCM_DSR, 0ms, 0, LineWait::TimedOut, 1000, 4000},
        {"never up", 0, 0ms, 0, LineWait::TimedOut, 1000, 4000},
        {"device gone", 0, 0ms, EIO, LineWait::Failed, 0, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Clock::time_point start = Clock::now();
        int reads = 0;
        auto read = [&] {
            ++reads;
            if (c.error != 0) return ModemLineRead{0, c.error};
            return ModemLineRead{Clock::now() - start >= c.delay ? c.linesAfterDelay : TIOCM_DTR,
                                 0};
        };
        const LineWaitResult r = waitForModemLines(read, kReady, 1000ms);
        const long long ms = millisecondsSince(start);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.error, c.error);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        // The lines are read at intervals of 5 ms, sleeping in between, never in a busy loop.
        EXPECT_LE(reads, 1000 / 5 + 10);
    }
    EXPECT_TRUE(modemLinesNotReported(ENOTTY));
    EXPECT_TRUE(modemLinesNotReported(EINVAL));
    EXPECT_FALSE(modemLinesNotReported(EIO));
}

class SerialDeadlineWriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        ::signal(SIGPIPE, SIG_IGN);
    }
    void TearDown() override {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
    int fds[2] = {-1, -1};
};

TEST_F(SerialDeadlineWriteTest, PartialWritesGoOnUntilEveryByteIsThrough) {
    // Far more than the pipe holds, taken by a slow reader in small bites.
    std::string bytes;
    for (int i = 0; i < 300'000; ++i) bytes += static_cast<char>(i * 31 % 256);
    std::string received;
    std::thread reader([&] {
        char buf[4096];
        while (received.size() < bytes.size()) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n > 0)
                received.append(buf, n);
            else
                std::this_thread::sleep_for(1ms);
        }
    });
    const WriteResult r = writeBefore(fds[1], bytes, Clock::now() + 10s);
    reader.join();
    EXPECT_EQ(r.outcome, WriteOutcome::Done);
    EXPECT_EQ(r.written, bytes.size());
    EXPECT_TRUE(received == bytes);
}

TEST_F(SerialDeadlineWriteTest, AFullDeviceTimesOutAtTheDeadlineAndSaysHowFarItGot) {
    const std::string bytes(1 << 20, 'z');  // larger than any pipe buffer
    const Clock::time_point start = Clock::now();
    const WriteResult r = writeBefore(fds[1], bytes, start + 300ms);
    const long long ms = millisecondsSince(start);
    EXPECT_EQ(r.outcome, WriteOutcome::TimedOut);
    EXPECT_GT(r.written, 0u);
    EXPECT_LT(r.written, bytes.size());
    EXPECT_GE(ms, 299);
    EXPECT_LT(ms, 3000);
}

TEST_F(SerialDeadlineWriteTest, AVanishedReaderEndsTheWriteAtOnce) {
    ::close(fds[0]);
    fds[0] = -1;
    const Clock::time_point start = Clock::now();
    const WriteResult r = writeBefore(fds[1], "hello\r", start + 10s);
    EXPECT_EQ(r.outcome, WriteOutcome::Vanished);
    EXPECT_EQ(r.error, EPIPE);
    EXPECT_LT(millisecondsSince(start), 5000) << "waited for the deadline";
    EXPECT_TRUE(deviceVanished(ENXIO) && deviceVanished(EIO) && deviceVanished(ENODEV));
    EXPECT_FALSE(deviceVanished(ENOSPC));
}

}  // namespace
}  // namespace voxline
