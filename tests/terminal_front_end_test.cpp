// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_front_end.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/errors.hpp"
#include "platform/helper_fault.hpp"
#include "platform/stop_request.hpp"
#include "platform/terminal/key_decoder.hpp"
#include "support/helper_fault_probe.hpp"
#include "support/test_files.hpp"
#include "support/vt_screen.hpp"

namespace voxline::terminal {
namespace {

using voxline::testing::VtScreen;
using Clock = std::chrono::steady_clock;

// How the start-up queries are answered: Kitty replies to the keyboard query and to the device
// query, Legacy to the device query only, Dumb to neither.
enum class Answers { Kitty, Legacy, Dumb };

// The terminal emulator on the master side of a pseudo-terminal pair: a thread reads what the
// front-end writes into a VtScreen and answers the start-up queries like the chosen terminal.
class FakeTerminal {
  public:
    explicit FakeTerminal(Answers answers, int rows = 25, int columns = 80)
        : answers_(answers), vt_(rows, columns) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
            throw std::runtime_error("openpty");
        ::tcgetattr(slave_, &original_);
        reader_ = std::thread([this] { readLoop(); });
    }
    ~FakeTerminal() {
        stopReading();
        if (master_ >= 0) ::close(master_);
        ::close(slave_);
    }
    int slave() const { return slave_; }
    const termios& original() const { return original_; }
    // Bytes the terminal sends before its answers, as if typed during the queries.
    void typeDuringQueries(std::string before, std::string after) {
        std::lock_guard lock(mutex_);
        before_ = std::move(before);
        after_ = std::move(after);
    }
    // Answers the queries only so long after they came, as a terminal still busy with its own
    // start does.
    void answerAfter(std::chrono::milliseconds delay) {
        std::lock_guard lock(mutex_);
        answerDelay_ = delay;
    }
    void type(std::string_view bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Types more than the terminal's buffer holds: returns once the program has read enough.
    void typeAll(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(master_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    void resize(int rows, int columns) {
        std::lock_guard lock(mutex_);
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(master_, TIOCSWINSZ, &ws);
        vt_.resize(rows, columns);
    }
    void hangUp() {
        stopReading();
        ::close(master_);
        master_ = -1;
    }
    std::string output() {
        std::lock_guard lock(mutex_);
        return output_;
    }
    // Runs f on the screen under the lock once pred holds, or fails after the timeout.
    template <typename Pred>
    bool waitFor(Pred pred, int timeoutMs = 2000) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            {
                std::lock_guard lock(mutex_);
                if (pred(vt_, output_)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    bool waitForOutput(std::string_view needle) {
        return waitFor([&](const VtScreen&, const std::string& out) {
            return out.find(needle) != std::string::npos;
        });
    }
    // Writes a mark of its own after everything sent so far and waits for it: what stands
    // before it is all that was written until now. No sleep decides that nothing more came.
    std::string outputBeforeMark() {
        const std::string mark = "\x1b[" + std::to_string(4200 + ++marks_) + "z";  // ignored
        EXPECT_EQ(::write(slave(), mark.data(), mark.size()), static_cast<ssize_t>(mark.size()));
        EXPECT_TRUE(waitForOutput(mark));
        std::string out = output();
        for (int n = 1; n <= marks_; ++n) {
            const std::string m = "\x1b[" + std::to_string(4200 + n) + "z";
            if (const std::size_t at = out.find(m); at != std::string::npos)
                out.erase(at, m.size());
        }
        return out;
    }
    template <typename F>
    auto withScreen(F f) {
        std::lock_guard lock(mutex_);
        return f(vt_);
    }
    // fork() with the reader thread parked where it holds no lock: a child forked while the
    // reader is inside malloc would find the allocator's lock taken for ever at its first
    // allocation of that size. Returns as fork() does; in the parent, the reader goes on.
    pid_t forkChild() {
        std::unique_lock lock(mutex_);
        park_ = true;
        parkChanged_.wait(lock, [this] { return parked_ || stop_; });
        const pid_t pid = ::fork();
        if (pid != 0) {
            park_ = false;
            parkChanged_.notify_all();
        }
        return pid;
    }

  private:
    int marks_ = 0;
    void stopReading() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
    }
    void readLoop() {
        while (!stop_) {
            {
                std::unique_lock lock(mutex_);
                if (park_) {
                    parked_ = true;
                    parkChanged_.notify_all();
                    parkChanged_.wait(lock, [this] { return !park_; });
                    parked_ = false;
                }
            }
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) continue;
            char buf[8192];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::string reply;
            std::chrono::milliseconds delay{0};
            {
                std::lock_guard lock(mutex_);
                output_.append(buf, static_cast<std::size_t>(n));
                vt_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
                for (; kittyAnswered_ < vt_.kittyQueries(); ++kittyAnswered_) {
                    reply += std::exchange(before_, "");
                    if (answers_ == Answers::Kitty) reply += "\x1b[?0u";
                }
                for (; deviceAnswered_ < vt_.deviceQueries(); ++deviceAnswered_) {
                    if (answers_ != Answers::Dumb) reply += "\x1b[?62;c";
                    reply += std::exchange(after_, "");
                }
                delay = answerDelay_;
            }
            if (reply.empty()) continue;
            std::this_thread::sleep_for(delay);
            [[maybe_unused]] ssize_t w = ::write(master_, reply.data(), reply.size());
        }
    }

    Answers answers_;
    int master_ = -1, slave_ = -1;
    termios original_{};
    std::mutex mutex_;
    std::condition_variable parkChanged_;
    bool park_ = false, parked_ = false;
    VtScreen vt_;
    std::string output_, before_, after_;
    int kittyAnswered_ = 0, deviceAnswered_ = 0;
    std::chrono::milliseconds answerDelay_{0};
    // Atomic because the loop tests it without holding the mutex.
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

// Compares field by field, as a memcmp would also compare padding bytes that carry no setting.
bool sameTermios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc)) &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios current(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    return t;
}

// The positions of the parts in s, in order; fails when one is missing or out of order.
void expectInOrder(const std::string& s, std::initializer_list<std::string_view> parts) {
    // The search goes on behind the part just found, so a part listed twice must occur twice: the
    // second "\x1b[?1049h" in the shell test can only match the return to the alternate screen.
    std::size_t at = 0;
    for (std::string_view p : parts) {
        const std::size_t found = s.find(p, at);
        ASSERT_NE(found, std::string::npos)
            << ::testing::PrintToString(std::string(p)) << " missing or out of order in "
            << ::testing::PrintToString(s);
        at = found + p.size();
    }
}

// The fraction is cut off, so 199.9 ms counts as 199.
int elapsedMs(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(TerminalFrontEnd, RawModeIsSetAndTheTerminalRestoredExactly) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    std::string afterFirst;
    {
        TerminalFrontEnd fe(screen, term.slave(), term.slave());
        const termios raw = current(term.slave());
        // With ISIG off Ctrl+C arrives as a byte and raises no signal; without ICANON keys come
        // before a line is finished.
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        // IXON would let Ctrl+S halt the output, and ICRNL would turn the CR of Enter into LF.
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        // A blocking read returns as soon as one byte is there.
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        fe.restore();
        EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));
        ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
        // The mark is written after restore() has returned, so this holds the complete output of
        // the first restore.
        afterFirst = term.outputBeforeMark();
        fe.restore();  // again, and once more from the destructor: nothing more is sent
    }
    // By now the second restore and the destructor have both run.
    EXPECT_EQ(term.outputBeforeMark(), afterFirst);
    EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));
}

// kitty's own cursor is pale grey; on kitty the cursor takes the text colour of its cell, so
// that it shows in every scheme, and the terminal's own colour comes back at the end.
TEST(TerminalFrontEnd, KittysCursorTakesTheTextColourOfItsCell) {
    FakeTerminal term(Answers::Kitty);
    TextScreen screen;
    {
        TerminalFrontEnd fe(screen, term.slave(), term.slave());
        // The three schemes' talk text: yellow on blue, white on black, black on light grey.
        const struct {
            int fg, bg;
            const char* colour;
        } schemes[] = {{14, 1, "#ffff55"}, {7, 0, "#aaaaaa"}, {0, 7, "#000000"}};
        // The same front-end draws the three schemes in turn, so a cursor colour set once at the
        // start would fail the second round.
        for (const auto& c : schemes) {
            screen.setColours(c.fg, c.bg);
            screen.clearScreen();
            screen.locate(3, 5);
            screen.write("x");
            fe.render();
            EXPECT_TRUE(term.waitFor([&](const VtScreen& vt, const std::string&) {
                return vt.cursorColour() == c.colour;
            })) << c.colour;
        }
    }
    ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
    term.withScreen([](const VtScreen& vt) {
        // The message behind << is evaluated only when the check fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(vt.errors().empty()) << vt.errors().front();
        // Empty means that no colour set by the program is left.
        EXPECT_EQ(vt.cursorColour(), "");
        return 0;
    });
}

TEST(TerminalFrontEnd, KittyFlagsArePushedOnTheAlternateScreenAndPoppedBeforeLeavingIt) {
    FakeTerminal term(Answers::Kitty);
    TextScreen screen;
    {
        TerminalFrontEnd fe(screen, term.slave(), term.slave());
        EXPECT_TRUE(fe.kittyKeyboard());
        EXPECT_TRUE(fe.reportsReleases());
        // The constructor has returned, but the reader may not have seen its bytes yet; without
        // this wait the screen check could come too early.
        ASSERT_TRUE(term.waitForOutput("\x1b[>11u"));
        EXPECT_TRUE(term.withScreen([](const VtScreen& vt) {
            return vt.alternateScreen() && vt.kittyFlags() == std::vector<int>{11} &&
                   vt.focusReports();
        }));
    }
    ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
    // Kitty keeps separate keyboard flags for the main and the alternate screen. A pop sent after
    // "\x1b[?1049l" would act on the main screen and leave the pushed flags behind on the other.
    expectInOrder(term.output(), {"\x1b[?1049h", "\x1b[?u\x1b[c", "\x1b[>11u", "\x1b[<u", "\x1b[0m",
                                  "\x1b[?25h", "\x1b[?1049l"});
    term.withScreen([](const VtScreen& vt) {
        EXPECT_TRUE(vt.errors().empty()) << vt.errors().front();
        EXPECT_TRUE(vt.kittyFlags().empty());
        EXPECT_FALSE(vt.focusReports());
        EXPECT_FALSE(vt.alternateScreen());
        EXPECT_TRUE(vt.cursorVisible());
        return 0;
    });
}

TEST(TerminalFrontEnd, TerminalsWithoutTheProtocolReportNoReleases) {
    int dumbTook = 0;
    // Dumb has to come first: the time it takes is the limit the legacy terminal must stay under.
    for (Answers a : {Answers::Dumb, Answers::Legacy}) {
        const bool dumb = a == Answers::Dumb;
        SCOPED_TRACE(dumb ? "dumb" : "legacy");
        FakeTerminal term(a);
        TextScreen screen;
        const auto start = Clock::now();
        TerminalFrontEnd fe(screen, term.slave(), term.slave());
        const int took = elapsedMs(start);
        EXPECT_FALSE(fe.kittyKeyboard());
        EXPECT_FALSE(fe.reportsReleases());
        // A terminal that answers is not waited for; a dumb one only until the deadline.
        // The dumb one is given a while for an answer over a slow link, and no more than a
        // few seconds; the legacy one, which answers at once, is done before that deadline.
        if (dumb) {
            dumbTook = took;
            EXPECT_GE(took, 100);
            EXPECT_LT(took, 5000);
        } else {
            EXPECT_LT(took, dumbTook) << "waited for the deadline";
        }
        fe.restore();
        ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
        // Flags that were not pushed must not be popped either, as a pop would take away something
        // the front-end did not set.
        EXPECT_EQ(term.output().find("\x1b[>11u"), std::string::npos);
        EXPECT_EQ(term.output().find("\x1b[<u"), std::string::npos);
    }
}

// A kitty still busy with its own start (or on a loaded machine) answers the queries late, as
// late as half a second when the machine is loaded: its keyboard is kitty's all the same, and
// the start waits no longer than the answer.
TEST(TerminalFrontEnd, AKittyThatAnswersLateIsStillKitty) {
    FakeTerminal term(Answers::Kitty);
    term.answerAfter(std::chrono::milliseconds(1500));
    TextScreen screen;
    const auto start = Clock::now();
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    const int took = elapsedMs(start);
    EXPECT_TRUE(fe.kittyKeyboard());
    EXPECT_TRUE(fe.reportsReleases());
    EXPECT_GE(took, 1500);
    EXPECT_LT(took, 1500 + 1000) << "waited past the answer";
    EXPECT_TRUE(term.waitForOutput("\x1b[>11u"));
    fe.restore();
}

TEST(TerminalFrontEnd, KeysArriveAsEventsIncludingThoseTypedDuringTheQueries) {
    FakeTerminal term(Answers::Kitty);
    // One key lands in front of both answers and one behind them, so the front-end has to keep
    // keys from the bytes it reads while looking for replies.
    term.typeDuringQueries("x", "\x1b[57441;2u");
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    std::vector<KeyEvent> events;
    fe.waitEvents(events, 1000);
    EXPECT_EQ(events,
              (std::vector<KeyEvent>{KeyEvent::character("x"),
                                     KeyEvent::shift(ShiftKey::LeftShift, KeyAction::Press)}));

    // The second parameter is 1 plus the modifier bits, so 2 means Shift; the key stays "a" and is
    // not turned into a capital.
    term.type("\x1b[97;2u");
    events.clear();
    fe.waitEvents(events, 1000);
    EXPECT_EQ(events,
              std::vector<KeyEvent>{KeyEvent::character("a", KeyAction::Press, modifier::Shift)});

    // An ESC byte only starts a sequence here (Escape is "CSI 27 u"): its rest may come late.
    term.type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.type("[97u");
    events.clear();
    fe.waitEvents(events, -1);
    EXPECT_EQ(events, std::vector<KeyEvent>{KeyEvent::character("a")});
}

TEST(TerminalFrontEnd, ALegacyLoneEscIsTheEscapeKeyAndALateSequenceRestIsWaitedFor) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    // A lone ESC becomes the Escape key after the short wait, even in an endless wait.
    term.type("\x1b");
    std::vector<KeyEvent> events;
    const auto start = Clock::now();
    // Nothing more is typed, so only the decoder's own deadline for the lone ESC can end this
    // wait.
    fe.waitEvents(events, -1);
    EXPECT_EQ(events, std::vector<KeyEvent>{KeyEvent::character(keys::Esc)});
    EXPECT_GE(elapsedMs(start), 5) << "a lone ESC waits a moment for the rest of a sequence";
    // Once "ESC [" is in, the rest is waited for as over a slow network.
    term.type("\x1b[");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term.type("B");
    events.clear();
    fe.waitEvents(events, -1);
    EXPECT_EQ(events, std::vector<KeyEvent>{KeyEvent::character(extendedKey(scan::Down))});
}

// Keys that keep coming are handed on one read at a time, and the screen is drawn between the
// reads even while the program never gets to wait.
TEST(TerminalFrontEnd, AFloodIsHandedOnOneReadAtATimeWithTheScreenDrawnBetween) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    screen.write("busy");
    constexpr std::size_t flood = 64 * 1024;
    // The typing needs a thread of its own: the flood is larger than the terminal's buffer, and
    // the write blocks until the front-end has read some of it.
    std::thread typist([&] { term.typeAll(std::string(flood, 'a')); });
    std::vector<KeyEvent> events;
    EXPECT_TRUE(term.waitFor([&](const VtScreen&, const std::string&) {
        // With a timeout of 0 the front-end never idles here, so drawing cannot depend on a pause
        // in the input.
        fe.waitEvents(events, 0);
        return !events.empty();
    }));
    // Each "a" is one byte and one event, so more events than readBytes would mean that more than
    // one read was handed on.
    EXPECT_LE(events.size(), TerminalFrontEnd::readBytes);
    EXPECT_TRUE(term.waitForOutput("busy")) << "nothing drawn while keys kept coming";
    std::size_t total = events.size();
    // The limit on the reads ends the loop if keys are lost and the total never reaches the flood.
    for (int reads = 0; total < flood && reads < 10000; ++reads) {
        events.clear();
        fe.waitEvents(events, 1000);
        EXPECT_LE(events.size(), TerminalFrontEnd::readBytes);
        total += events.size();
    }
    // Joined only after the loop, since the typist may be blocked until the last bytes fit into
    // the buffer.
    typist.join();
    EXPECT_EQ(total, flood);
}

TEST(TerminalFrontEnd, WaitWithATimeoutSleepsThatLongWithoutEvents) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    std::vector<KeyEvent> events;
    auto start = Clock::now();
    fe.waitEvents(events, 200);
    const int took = elapsedMs(start);
    EXPECT_TRUE(events.empty());
    // Five milliseconds of slack below the 200, as elapsedMs rounds down.
    EXPECT_GE(took, 195);
    EXPECT_LT(took, 3000);

    start = Clock::now();
    fe.waitEvents(events, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_LT(elapsedMs(start), 1000) << "a wait of 0 slept";
}

TEST(TerminalFrontEnd, ClosedTerminalEndsTheWait) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    // Declared last and so destroyed first: its final restore runs on a terminal that has hung up,
    // while term still holds the slave open.
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    term.hangUp();
    std::vector<KeyEvent> events;
    try {
        fe.waitEvents(events, 2000);
        FAIL() << "no TerminationRequested";
    } catch (const TerminationRequested& e) {
        // No signal is raised in this test; the hang-up of the descriptor itself has to be
        // reported as SIGHUP.
        EXPECT_EQ(e.signal, SIGHUP);
    }
}

TEST(TerminalFrontEnd, StopSignalsEndTheWaitAndTheHandlersAreGivenBack) {
    // Every signal whose default would end the program, as another process sends it (raise(3)
    // sends it as tgkill(2) does).
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                    SIGPROF, SIGIO, SIGPWR, SIGTRAP, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(sig));
        FakeTerminal term(Answers::Legacy);
        TextScreen screen;
        {
            TerminalFrontEnd fe(screen, term.slave(), term.slave());
            std::raise(sig);
            EXPECT_EQ(pendingStopRequest(), sig) << "a long load would not see it";
            clearStopRequest();
            std::vector<KeyEvent> events;
            try {
                fe.waitEvents(events, -1);
                ADD_FAILURE() << "no TerminationRequested";
            } catch (const TerminationRequested& e) {
                EXPECT_EQ(e.signal, sig);
            }
        }
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

TEST(TerminalFrontEnd, RendersBeforeWaitingOnlyWhatChangedAndRedrawsAfterAResize) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    screen.write("hello");
    std::vector<KeyEvent> events;
    fe.waitEvents(events, 10);
    ASSERT_TRUE(term.waitFor(
        [](const VtScreen& vt, const std::string&) { return vt.rowText(1).starts_with("hello"); }));
    // The mark sets a baseline that includes the first drawing completely, so the comparison below
    // cannot be upset by bytes still on their way.
    const std::string before = term.outputBeforeMark();
    fe.waitEvents(events, 10);
    EXPECT_EQ(term.outputBeforeMark(), before) << "an unchanged screen is not drawn again";

    term.resize(30, 100);
    std::raise(SIGWINCH);
    fe.waitEvents(events, 10);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return vt.screenRowText(1).starts_with("hello");
    })) << term.withScreen([](const VtScreen& vt) { return vt.dump(); });

    // One row fewer than the 25 the screen started with, so a notice takes the place of the text.
    // It names the columns first, while resize() takes the rows first.
    term.resize(24, 100);
    std::raise(SIGWINCH);
    fe.waitEvents(events, 10);
    EXPECT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return vt.dump().find("This one has 100 x 24.") != std::string::npos;
    })) << term.withScreen([](const VtScreen& vt) { return vt.dump(); });
    term.withScreen([](const VtScreen& vt) {
        return vt.errors().empty() ? 0 : (ADD_FAILURE() << vt.errors().front(), 1);
    });
}

TEST(TerminalFrontEnd, SuspendHandsTheTerminalBackAndResumeRedraws) {
    FakeTerminal term(Answers::Kitty);
    TextScreen screen;
    screen.write("kept");
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    std::vector<KeyEvent> events;
    fe.waitEvents(events, 10);
    // Makes sure the first drawing has been taken in, so that what the screen shows after resume()
    // is drawn anew.
    ASSERT_TRUE(term.waitForOutput("kept"));

    fe.suspend();
    EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));
    // The keyboard flags are popped while suspended, so releases would not arrive.
    EXPECT_FALSE(fe.reportsReleases());
    ASSERT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return !vt.alternateScreen() && vt.kittyFlags().empty();
    }));

    fe.resume();
    EXPECT_EQ(current(term.slave()).c_lflag & ICANON, 0u);
    EXPECT_TRUE(fe.reportsReleases());
    // Nothing was written to the screen and no wait was made since resume(), so resume() itself
    // must have drawn the whole text again.
    EXPECT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return vt.alternateScreen() && vt.kittyFlags() == std::vector<int>{11} &&
               vt.rowText(1).starts_with("kept");
    }));
}

TEST(TerminalFrontEnd, SpeakerRingsTheBellAndPlaysNoTones) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    TerminalSpeaker speaker(fe);
    const auto start = Clock::now();
    speaker.tone(600, 18.2);  // a second's tone returns at once
    EXPECT_LT(elapsedMs(start), 900) << "the tone was waited for";
    speaker.beep();
    // One bell for the beep; a tone that rang as well would make two.
    EXPECT_TRUE(
        term.waitFor([](const VtScreen& vt, const std::string&) { return vt.bells() == 1; }));
}

TEST(TerminalFrontEnd, ShellRunsWithTheTerminalHandedBack) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("voxline-shell-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "shell";
    const auto report = dir / "stty.txt";
    {
        std::ofstream s(script);
        // stty reports the modes of its standard input, the terminal the shell was given. They go
        // to a file, so that they do not mix with the terminal output that is searched for
        // "shell-ran".
        s << "#!/bin/sh\nstty -a > '" << report.string() << "'\necho shell-ran\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const char* oldShell = std::getenv("SHELL");
    // Copied before setenv, which may make the pointer from getenv invalid. Afterwards oldShell
    // only tells whether the variable was set at all.
    const std::string saved = oldShell ? oldShell : "";
    ::setenv("SHELL", script.c_str(), 1);

    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    TerminalShell shell(fe);
    EXPECT_EQ(shell.run("Type exit to return"), "");
    if (oldShell)
        ::setenv("SHELL", saved.c_str(), 1);
    else
        ::unsetenv("SHELL");

    std::ifstream in(report);
    const std::string modes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(modes.find("icanon"), std::string::npos) << modes;
    // Needed beside the check above, because "icanon" is also found inside "-icanon".
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << "the shell got the terminal in raw mode";
    // The space at the end keeps "-echonl" and "-echoprt" from matching.
    EXPECT_EQ(modes.find("-echo "), std::string::npos) << modes;
    EXPECT_EQ(current(term.slave()).c_lflag & ICANON, 0u) << "raw again after the shell";
    // Waits for the switch that follows the shell's own output; the one from the start of the
    // front-end stands before it and would prove nothing.
    ASSERT_TRUE(term.waitFor([](const VtScreen&, const std::string& out) {
        const std::size_t ran = out.find("shell-ran");
        return ran != std::string::npos && out.find("\x1b[?1049h", ran) != std::string::npos;
    }));
    expectInOrder(term.output(), {"\x1b[?1049h", "\x1b[?1049l", "shell-ran", "\x1b[?1049h"});
    std::filesystem::remove_all(dir);
}

TEST(TerminalFrontEnd, JobControlAndResizesAreNoRequestsToStop) {
    FakeTerminal term(Answers::Legacy);
    TextScreen screen;
    TerminalFrontEnd fe(screen, term.slave(), term.slave());
    for (int sig : {SIGCONT, SIGWINCH}) std::raise(sig);
    std::vector<KeyEvent> events;
    // A stop request taken from either signal would throw out of this wait and fail the test.
    fe.waitEvents(events, 50);
    EXPECT_EQ(pendingStopRequest(), 0);
}

// SIGTSTP hands the terminal back before the process stops; SIGCONT takes it again and draws
// the whole screen. The process runs in a process group of its own, as a job of a shell.
TEST(TerminalFrontEnd, JobControlStopHandsTheTerminalBackAndContinueTakesItAgain) {
    FakeTerminal term(Answers::Kitty);
    // The child writes one byte here once its front-end is up and has drawn, so that the parent
    // does not signal it before the handlers are installed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = term.forkChild();
    ASSERT_GE(pid, 0);
    // In its own group, with the parent in another group of the same session, the child is not
    // orphaned; the default stop of SIGTSTP has no effect in an orphaned group. Each way out is an
    // _exit: 0 after "q", 2 after a timeout or an exception.
    if (pid == 0) {
        ::setpgid(0, 0);
        try {
            TextScreen screen;
            screen.write("kept");
            TerminalFrontEnd fe(screen, term.slave(), term.slave());
            std::vector<KeyEvent> events;
            fe.waitEvents(events, 10);
            [[maybe_unused]] ssize_t w = ::write(ready[1], "r", 1);
            for (int waits = 0; waits < 300; ++waits) {  // at most a minute
                fe.waitEvents(events, 200);
                for (const KeyEvent& e : events)
                    if (e.key == "q") ::_exit(0);
            }
        } catch (...) {
        }
        ::_exit(2);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_TRUE(term.waitForOutput("kept"));
    // Marks where the output stood before the stop, so that the search further down finds only a
    // second drawing of "kept".
    const std::size_t before = term.output().size();

    ::kill(pid, SIGTSTP);
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops; without it the call would wait for its
    // end.
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
    EXPECT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return !vt.alternateScreen() && vt.kittyFlags().empty();
    }));
    // The child is already stopped, so the modes must have been put back before it stopped.
    EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));

    ::kill(pid, SIGCONT);
    EXPECT_TRUE(term.waitFor([](const VtScreen& vt, const std::string&) {
        return vt.alternateScreen() && vt.kittyFlags() == std::vector<int>{11} &&
               vt.rowText(1).starts_with("kept");
    })) << term.withScreen([](const VtScreen& vt) { return vt.dump(); });
    EXPECT_NE(term.output().find("kept", before), std::string::npos) << "not drawn again";
    EXPECT_EQ(current(term.slave()).c_lflag & ICANON, 0u) << "not raw again";
    // The "q" comes in kitty's form, code 113, as the flags are active again. It shows that the
    // continued child still reads keys.
    term.type("\x1b[113u");
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ::close(ready[0]);
    ::close(ready[1]);
}

// A crash, and SIGTRAP as the kernel raises it for a breakpoint: not the request that the same
// signal sent by another process is.
TEST(TerminalFrontEnd, CrashRestoresTheTerminalBeforeTheProcessDies) {
    for (int sig : {SIGSEGV, SIGABRT, SIGTRAP}) {
        SCOPED_TRACE(strsignal(sig));
        FakeTerminal term(Answers::Kitty);
        const pid_t pid = term.forkChild();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TextScreen screen;
            TerminalFrontEnd fe(screen, term.slave(), term.slave());
            if (sig == SIGTRAP) {
#if defined(__x86_64__) || defined(__i386__)
                asm volatile("int3");
#elif defined(__aarch64__)
                asm volatile("brk #0");
#endif
            } else {
                std::raise(sig);
            }
            ::_exit(0);  // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "status " << status;
        ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
        expectInOrder(term.output(),
                      {"\x1b[?1049h", "\x1b[>11u", "\x1b[<u", "\x1b[?25h", "\x1b[?1049l"});
        EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));
    }
}

// The main thread answers a helper thread's fault as a stop request: it saves (here, a file
// written) and hands the terminal back, and the process then dies of the fault. Where the
// main thread does not come, the faulting thread restores the terminal itself within its bound.
TEST(TerminalFrontEnd, AFaultOnAHelperThreadIsAnsweredByTheMainThreadThenTheProcessDies) {
    for (const bool mainThreadComes : {true, false}) {
        SCOPED_TRACE(mainThreadComes ? "the main thread saves" : "the main thread is busy");
        testing::TempDir dir;
        const std::filesystem::path saved = dir.path() / "saved";
        FakeTerminal term(Answers::Kitty);
        const pid_t pid = term.forkChild();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            TextScreen screen;
            TerminalFrontEnd fe(screen, term.slave(), term.slave());
            testing::faultOnAHelperThread(dir.path());
            if (!mainThreadComes) {
                ::sleep(30);
                ::_exit(6);
            }
            std::vector<KeyEvent> events;
            try {
                fe.waitEvents(events, 10000);
                ::_exit(7);
            } catch (const TerminationRequested& e) {
                if (e.signal != SIGBUS) ::_exit(8);
            }
            std::ofstream(saved) << "saved";
            fe.restore();
            if (helperFault() == SIGBUS) endWithHelperFault(SIGBUS);
            ::_exit(9);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << "status " << status;
        EXPECT_EQ(std::filesystem::exists(saved), mainThreadComes);
        ASSERT_TRUE(term.waitForOutput("\x1b[?1049l"));
        expectInOrder(term.output(), {"\x1b[?1049h", "\x1b[>11u", "\x1b[<u", "\x1b[?1049l"});
        EXPECT_TRUE(sameTermios(current(term.slave()), term.original()));
    }
}

}  // namespace
}  // namespace voxline::terminal
