// SPDX-License-Identifier: GPL-3.0-or-later
// The real voxline program on a pseudo-terminal, with the test as its terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/headless.hpp"
#include "support/largest_files.hpp"
#include "support/pty_pair.hpp"
#include "support/pty_process.hpp"
#include "support/required.hpp"
#include "support/scratch_mount.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;
using testing::TerminalKind;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

const auto& readFile = testing::bytesOf;

// A directory that has been used before: files present, the port confirmed.
void standardFiles(const std::filesystem::path& dir) {
    testing::writeStandardFiles(dir);
}

// The program without the demonstration switch, its COM1 at the given device.
PtyOptions talking(const TempDir& dir, const std::string& com1) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.workDir = dir.path();
    o.env = {{"VOXLINE_COM1", com1}};
    return o;
}

PtyOptions demo(const TempDir& dir, TerminalKind kind = TerminalKind::Legacy) {
    PtyOptions o;
    o.program = VOXLINE_BINARY;
    o.args = {"/S"};
    o.workDir = dir.path();
    o.terminal = kind;
    return o;
}

bool exitedWith(const std::optional<int>& status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

TEST(Program, FirstDemoRunFromBannerToF10) {
    TempDir dir;
    PtyProcess p(demo(dir));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.type("x");  // stays queued for the talk loop, which drops it
    ASSERT_TRUE(
        p.waitForText("File Voxline.cfg not found - Creating new Voxline.cfg file", waitMs));
    p.type("k");
    ASSERT_TRUE(p.waitForText("File Word.dic not found - creating file Word.dic", waitMs));
    p.type("a");
    ASSERT_TRUE(p.waitForText("File Macro.Lst not found - Creating  file Macro.lst", waitMs));
    p.type("b");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    // A terminal without the kitty keyboard protocol says once which keys it lacks, on row 25
    // until the next key brings the status line back.
    EXPECT_TRUE(p.waitForText("Caps Lock pressed alone need kitty", waitMs)) << p.screen().dump();
    p.type("hello t wines");
    EXPECT_TRUE(p.waitForText("<F10>-Quit", waitMs)) << p.screen().dump();
    p.type("<enter>");
    ASSERT_TRUE(p.waitForText("< HELLO THE WYNES >", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("Instant Talk Keys", waitMs));
    EXPECT_TRUE(p.waitForText(" Memo saved <HOME>-Retrieve ", waitMs));
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    p.readFor(100);
    EXPECT_FALSE(p.screen().alternateScreen());
    EXPECT_TRUE(p.screen().cursorVisible());
    EXPECT_EQ(readFile(dir.path() / "Macro.Lst"), crlfLines({"T", "the", "the"}));
    EXPECT_EQ(readFile(dir.path() / "Word.dic"), crlfLines({"WINE", "wyne"}));
    EXPECT_EQ(readFile(dir.path() / "Voxline.cfg").substr(0, 9), "9\r\n2\r\n1\r\n");
}

TEST(Program, ATerminalTooSmallWaitsForAResize) {
    TempDir dir;
    PtyOptions o = demo(dir);
    o.rows = 24;
    o.columns = 79;
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("79 x 24.", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("24. Please make it larger.", waitMs));
    p.resize(25, 80);
    EXPECT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.type("x");
    p.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// While the screen cannot be shown, a key does nothing but beep: it neither dismisses the
// banner nor goes into the line. F10 still saves and ends.
TEST(Program, KeysOnlyBeepWhileTheScreenIsHidden) {
    TempDir dir;
    standardFiles(dir.path());
    PtyOptions o = demo(dir, TerminalKind::Kitty);
    o.env.push_back({"SDL_AUDIODRIVER", "no-such-driver"});  // the beep is the terminal's bell
    o.rows = 24;
    PtyProcess p(o);
    ASSERT_TRUE(p.waitForText("Please make it larger.", waitMs)) << p.screen().dump();
    int bells = p.screen().bells();
    p.type("hello<enter>");
    p.readFor(300);
    EXPECT_GE(p.screen().bells(), bells + 6) << "each refused key beeps";
    p.resize(25, 80);
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.readFor(300);
    EXPECT_NE(p.screen().dump().find("DEMONSTRATION OPTION"), std::string::npos)
        << "a hidden key took the banner away";
    p.type("x");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.resize(25, 60);
    ASSERT_TRUE(p.waitForText("Please make it larger.", waitMs)) << p.screen().dump();
    p.type("hi");
    p.readFor(300);
    p.resize(25, 80);
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("ok<enter>");
    EXPECT_TRUE(p.waitForText("< OK >", waitMs)) << "a hidden key went into the line\n"
                                                 << p.screen().dump();
    p.resize(20, 80);
    ASSERT_TRUE(p.waitForText("Please make it larger.", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    EXPECT_EQ(readFile(dir.path() / "Voxline.cfg").substr(0, 9), "9\r\n2\r\n1\r\n");
}

// A message the program leaves in the terminal is broken at blanks to the terminal's width,
// never in the middle of a word.
TEST(Program, MessagesLeftInTheTerminalAreWrappedAtBlanks) {
    const std::string message =
        "VOXLINE could not run: this terminal cannot place the cursor (TERM=dumb); run VOXLINE "
        "in a terminal such as kitty or xterm, or on a desktop, where it opens a window of its "
        "own";
    for (int columns : {80, 47}) {
        SCOPED_TRACE(columns);
        TempDir dir;
        PtyOptions o = demo(dir);
        o.columns = columns;
        o.env.push_back({"TERM", "dumb"});
        PtyProcess p(o);
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 1));
        p.readFor(100);
        std::string rows;
        for (int r = 1; r <= p.screen().rows(); ++r) rows += p.screen().rowText(r) + "\n";
        std::istringstream words(message);
        for (std::string w; words >> w;)
            EXPECT_NE(rows.find(w), std::string::npos) << w << "\n" << rows;
    }
}

// A first start in a folder that cannot be written names the file it cannot make with its
// folder in full, as the save messages do, and says so at the start.
TEST(Program, AFileThatCannotBeCreatedIsNamedWithItsFolderInFull) {
    TempDir dir;
    std::string why;
    auto device = testing::ScratchMount::make(dir.path(), 256, why);
    if (!device) GTEST_SKIP() << why;
    device->setReadOnly(true);
    PtyProcess p(demo(dir));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs)) << p.screen().dump();
    p.type("x");
    const std::string folder = std::filesystem::canonical(dir.path()).string();
    EXPECT_TRUE(
        p.waitForText("Could not create " + folder + "/Voxline.cfg: Read-only file system", waitMs))
        << p.screen().dump();
    p.signal(SIGTERM);
    EXPECT_TRUE(p.waitExit(waitMs));
}

TEST(Program, SignalsSaveLikeF10AndHandTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2}) {
        TempDir dir;
        standardFiles(dir.path());
        PtyProcess p(demo(dir));
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
        p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        p.signal(sig);
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0)) << sig;
        p.readFor(100);
        EXPECT_FALSE(p.screen().alternateScreen()) << sig;
        // Written by the program: integers in their blank-digits-blank form.
        EXPECT_EQ(readFile(dir.path() / "Voxline.cfg"),
                  crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}))
            << sig;
    }
}

// A stop hands the terminal back and a continue takes it again, with the kitty flags pushed
// once more only after they were popped. (Here no shell's job control can stop the program,
// so it takes the terminal back at once.)
TEST(Program, StopAndContinueLeaveTheProgramWorking) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(demo(dir, TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    p.type("x");
    ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
    p.signal(SIGTSTP);
    p.signal(SIGCONT);
    p.type("still here");
    ASSERT_TRUE(p.waitForText("Still here", waitMs)) << p.screen().dump();
    EXPECT_EQ(p.screen().kittyFlags(), std::vector<int>{11});
    EXPECT_TRUE(p.screen().alternateScreen());
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    p.readFor(100);
    EXPECT_TRUE(p.screen().kittyFlags().empty());
    EXPECT_FALSE(p.screen().alternateScreen());
}

// A SIGCONT that comes while the program hands the terminal back for a SIGTSTP ends the stop
// before it began (the kitty terminal here answers the hand-back's last question only when it
// is read again, so the program is still handing back): the keys typed meanwhile were typed to
// a program that goes on, and reach its talk line.
TEST(Program, KeysTypedWhileAStopIsCalledOffReachTheTalkLine) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(demo(dir, TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    p.type("x");
    ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
    p.signal(SIGTSTP);
    ::usleep(150 * 1000);  // the program waits for the terminal's answer meanwhile
    p.signal(SIGCONT);
    p.type("still here");
    ASSERT_TRUE(p.waitForText("Still here", waitMs)) << p.screen().dump();
    EXPECT_EQ(p.screen().kittyFlags(), std::vector<int>{11});
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

TEST(Program, KittyTerminalGetsItsFlagsAndTheKeysPressedAlone) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(demo(dir, TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    EXPECT_EQ(p.screen().kittyFlags(), std::vector<int>{11});
    p.type("x");
    ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
    // The right Shift alone is the one-shot shift for the left hand; Caps Lock gives capitals.
    p.type("x<space><rshift>t<space><caps>ab<caps>c<space>");
    ASSERT_TRUE(p.waitForText("X The ABc", waitMs)) << p.screen().dump();
    EXPECT_EQ(p.screen().rowText(25).find("need kitty"), std::string::npos);
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    p.readFor(100);
    EXPECT_TRUE(p.screen().kittyFlags().empty());
    EXPECT_FALSE(p.screen().alternateScreen());
}

// Pasted text comes as plain bytes even in a kitty terminal, with no release events: it is
// typed at once, with nothing waiting for releases.
TEST(Program, APasteInAKittyTerminalIsTypedAtOnce) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(demo(dir, TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    p.type("x");
    ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
    p.write("we will meet at noon by the river");
    EXPECT_TRUE(p.waitForText("We will meet at noon by the river", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// Keys far faster than anyone types, as from something resting on the keyboard or a runaway
// paste: the memory stays small, the flood is cut with a beep, and the program answers once the
// flood is over.
TEST(Program, AFloodOfKeysKeepsTheMemorySmallAndTheProgramAnswering) {
    constexpr std::size_t floodBytes = 10 * 1024 * 1024;
    for (TerminalKind kind : {TerminalKind::Kitty, TerminalKind::Legacy}) {
        SCOPED_TRACE(kind == TerminalKind::Kitty ? "kitty" : "legacy");
        TempDir dir;
        standardFiles(dir.path());
        // Without a sound device the beep is the terminal's bell, which the test can see.
        PtyOptions o = demo(dir, kind);
        o.env.push_back({"SDL_AUDIODRIVER", "no-such-driver"});
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
        p.type("x");
        // Two notes of the start make a page of notices when the sound device has answered
        // before the files were read; otherwise its note comes on row 25 after them. The
        // demonstration's banner asks for a key in the same words as the page: a key typed
        // while the banner still stands comes before the page and is not taken by it.
        ASSERT_TRUE(p.readUntil(
            [&] {
                return !p.shows("DEMONSTRATION OPTION") &&
                       (p.shows("Press any key to continue") || p.shows("Instant Talk Keys"));
            },
            waitMs))
            << p.screen().dump();
        if (p.shows("Press any key to continue")) p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        const std::string flood = testing::keyFlood(kind, floodBytes);
        ASSERT_TRUE(p.writeWhileReading(flood, waitMs)) << "the program stopped reading";
        const auto peakKb = testing::processMemoryKb(p.pid(), "VmHWM");
        ASSERT_TRUE(peakKb);
        // AddressSanitizer's own memory would count too.
        if (!addressSanitizer) {
            EXPECT_LT(*peakKb, 32 * 1024);
        }
        // F10 quits, typed again while it may still fall into the end of the flood.
        std::optional<int> status;
        for (int tries = 0; tries < 50 && !status; ++tries) {
            p.type("<f10>");
            status = p.waitExit(200);
        }
        EXPECT_TRUE(exitedWith(status, 0));
        EXPECT_GE(p.screen().bells(), 1) << "the keys dropped were not told with a beep";
    }
}

TEST(Program, EverySpokenLineReachesTheSynthesizerByteForByte) {
    VOXLINE_REQUIRE(testing::PtyPair::socatAvailable(), "socat is not installed");
    testing::PtyPair com1;
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(talking(dir, com1.devicePath()));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();

    p.type("i like 2 wines.<enter>");
    const std::string line = std::string("I like 2 wynes. ") + '\0' + " \r";
    EXPECT_EQ(com1.readFar(line.size(), std::chrono::milliseconds(waitMs)), line);
    p.type("<enter>");  // the repeat
    EXPECT_EQ(com1.readFar(line.size(), std::chrono::milliseconds(waitMs)), line);

    // A line of 500 characters goes as one utterance, with one CR and no LF.
    std::string keys, want;
    while (want.size() < 500) {
        keys += "abcdefghi<space>";
        want += "abcdefghi ";
    }
    p.type(keys + "<enter>");
    // Up to the first CR: the whole line must stand before it.
    const std::string got = com1.readFarThrough('\r', std::chrono::milliseconds(waitMs));
    std::string letters;
    for (char c : got)
        if (c != '\0') letters += c;
    EXPECT_EQ(letters, want + " \r");  // ENTER after a blank adds a marker and a blank
    EXPECT_EQ(got.find('\n'), std::string::npos);

    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

TEST(Program, ASynthesizerThatStopsAnsweringLeadsBackToThePortQuestion) {
    VOXLINE_REQUIRE(testing::PtyPair::socatAvailable(), "socat is not installed");
    testing::PtyPair com1;
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(talking(dir, com1.devicePath()));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();

    com1.stop();        // the line stalls ...
    com1.fillDevice();  // ... and its buffer is full
    p.type("hello<enter>");
    // Typed while the program waits for the line: they must not dismiss the screen. Had "a"
    // dismissed it, the "x" would answer the port question and end the program, so that the
    // port question the "k" below leads to would never come.
    p.type("abcx");
    ASSERT_TRUE(p.waitForText("Synthesizer not detected", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("then type VOXLINE/S", waitMs));
    EXPECT_NE(p.screen().rowText(14).find("(Press any Key)"), std::string::npos)
        << p.screen().dump();
    com1.resume();

    p.type("k");
    ASSERT_TRUE(p.waitForText("Enter which Com port your synthesizer is on", waitMs))
        << p.screen().dump();
    EXPECT_FALSE(p.waitExit(0)) << "a key typed before the screen answered the port question";
    p.type("1");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<enter>");  // the line that was not heard is spoken again
    // After what was stuck in the line (filler and part of the line, never its CR), the
    // whole line comes again.
    const std::string after = com1.readFarThrough('\r', std::chrono::milliseconds(waitMs));
    EXPECT_TRUE(after.ends_with("hello \r"));
    EXPECT_EQ(after.find_first_not_of("fhello "), after.size() - 1) << "only filler before";
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// A synthesizer that takes nothing at all: a pseudo-terminal whose far end is held open and
// never read. A line far larger than the terminal's buffer then stalls at once.
TEST(Program, F10EndsTheProgramPromptlyWhileALongLineStallsOnTheSerialPort) {
    int far = -1, near = -1;
    char name[128];
    ASSERT_EQ(::openpty(&far, &near, name, nullptr, nullptr), 0);
    ::close(near);  // the program opens the device by its name
    TempDir dir;
    standardFiles(dir.path());
    std::string phrase;
    while (phrase.size() < 100'000) phrase += "talking ";
    testing::put(dir.path() / "Macro.Lst", crlfLines({"T", "the", "the", "BIG", phrase, phrase}));
    PtyProcess p(talking(dir, name));
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();

    p.type("big<enter>");
    p.type("<f10>");
    const auto f10 = std::chrono::steady_clock::now();
    const std::optional<int> status = p.waitExit(2000);
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - f10)
                            .count();
    EXPECT_TRUE(exitedWith(status, 0)) << "F10 not answered within 2 s\n" << p.screen().dump();
    EXPECT_LT(tookMs, 2000);
    EXPECT_EQ(readFile(dir.path() / "Voxline.cfg"),
              crlfLines({"9", "2", "1", "L", " 3 ", " 0 ", "", "", "O", " 1 "}));
    EXPECT_TRUE(readFile(dir.path() / "Macro.Lst") ==
                crlfLines({"T", "the", "the", "BIG", phrase, phrase}));
    ::close(far);
}

TEST(Program, ASettingsFileOfTenMegabytesOfBlankLinesReachesTheTalkScreen) {
    TempDir dir;
    standardFiles(dir.path());
    // Blank lines are values, read in groups of ten; the group at the end is in force.
    std::string cfg(10u << 20, '\n');
    cfg += crlfLines({"9", "2", "1", "L", "3", "0", "", "", "O", "1"});
    testing::put(dir.path() / "Voxline.cfg", cfg);
    PtyProcess p(demo(dir));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    p.type("x");
    // Reading it took minutes when every group looked at the rest of the file.
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", 3 * waitMs)) << p.screen().dump();
    p.signal(SIGTERM);
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// Two clicks on the desktop entry: the second copy names the folder and the first copy's
// process, and ends without touching the files, which the first copy then saves as usual.
TEST(Program, ASecondCopyInTheSameFolderNamesTheFirstAndEndsWithoutTouchingTheFiles) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess first(demo(dir));
    ASSERT_TRUE(first.waitForText("DEMONSTRATION OPTION", waitMs));
    first.type("x");
    ASSERT_TRUE(first.waitForText("Instant Talk Keys", waitMs)) << first.screen().dump();
    const std::string before = readFile(dir.path() / "Word.dic");

    PtyProcess second(demo(dir));
    ASSERT_TRUE(second.waitForText("Press any key to end", waitMs)) << second.screen().dump();
    second.type("k");
    EXPECT_TRUE(exitedWith(second.waitExit(waitMs), 1));
    const std::string said = "VOXLINE is already running in the folder " +
                             std::filesystem::canonical(dir.path()).string() + ", as process " +
                             std::to_string(first.pid()) + " (voxline).";
    // The message left in the terminal is wrapped at blanks to its width.
    std::string left = second.output();
    for (std::size_t at; (at = left.find("\r\n")) != std::string::npos;) left.replace(at, 2, " ");
    EXPECT_NE(left.find(said), std::string::npos) << second.output();
    EXPECT_EQ(readFile(dir.path() / "Word.dic"), before);

    first.type("<f10>");
    EXPECT_TRUE(exitedWith(first.waitExit(waitMs), 0));
}

// Files at the largest the program accepts, in the shapes that cost the most memory: from the
// start through F10 the program's peak stays a small multiple of the files. A Word.dic and a
// Macro.Lst of nothing but line ends once took 1.5 GB. The figure itself is in scripts/bench.
TEST(Program, TheLargestAcceptedFilesKeepThePeakMemorySmall) {
    for (testing::LargestShape shape : testing::largestShapes()) {
        SCOPED_TRACE(testing::shapeName(shape));
        TempDir dir;
        testing::writeLargestFiles(dir.path(), shape);
        std::string failure;
        const std::optional<long> peakKb = testing::peakMemoryOfARun(dir.path(), failure);
        ASSERT_TRUE(peakKb) << failure;
        // AddressSanitizer's own memory would count too. Three files of 16 MiB: 48 MiB.
        if (!addressSanitizer) {
            EXPECT_LT(*peakKb, 2 * 3 * 16 * 1024);
        }
    }
}

TEST(Program, AMissingPortSaysSoWithTheSystemsReason) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(talking(dir, (dir.path() / "no-such-port").string()));
    ASSERT_TRUE(p.waitForText("wrong com port set - press <ENTER> to revise", waitMs))
        << p.screen().dump();
    EXPECT_TRUE(p.waitForText("Press any key to exit", waitMs));
    EXPECT_TRUE(p.waitForText("No such file or directory", waitMs)) << p.screen().dump();
    p.type("<enter>");
    EXPECT_TRUE(p.waitForText("CONFIGURATION", waitMs)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("Press Key in < >", waitMs));
    p.type("<esc>");
    EXPECT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
}

// The menus through a real terminal: Alt and Ctrl alone arrive as kitty key events. A key
// pressed alone does what the screen on display at that moment gives it, so each step waits
// for its screen.
TEST(Program, TheMacroMenuAndTheWordListOnAKittyTerminal) {
    TempDir dir;
    standardFiles(dir.path());
    PtyProcess p(demo(dir, TerminalKind::Kitty));
    ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
    p.type("x");
    ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
    p.type("so<space>h<lalt>");
    ASSERT_TRUE(p.waitForText("Enter Macro = h", waitMs)) << p.screen().dump();
    p.type("i<enter>");
    // The phrase is typed once its prompt is there.
    ASSERT_TRUE(p.waitForText("Enter Phrase or word = ", waitMs)) << p.screen().dump();
    p.type("hi there<enter>");
    ASSERT_TRUE(p.waitForText("< HI THERE >", waitMs)) << p.screen().dump();
    p.type("y");
    // The stored macro shows in the recall list of the letter, under the sentence.
    ASSERT_TRUE(p.waitForText("hi     hi there", waitMs)) << p.screen().dump();
    p.type("<space>");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<esc>w<lctrl>");
    ASSERT_TRUE(p.waitForText("wine            wyne", waitMs)) << p.screen().dump();
    p.type("<lctrl>");
    ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
    p.type("<f10>");
    EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    EXPECT_EQ(readFile(dir.path() / "Macro.Lst"),
              crlfLines({"HI", "hi there", "hi there", "T", "the", "the"}));
}

// A phrase typed ahead in the same read as the key that opens the phrase prompt, as a paste or a
// remote session that bundles keys brings it, is taken whole.
TEST(Program, APhraseTypedAheadOfThePhrasePromptIsKept) {
    struct Case {
        const char* opening;  // typed first, up to the screen named
        const char* shown;
        const char* bundled;  // in one write: the key that opens the prompt and the phrase
        const char* checked;
    };
    const Case cases[] = {
        {"h<lalt>", "Enter Macro = h", "i<enter>hi there<enter>", "< HI THERE >"},  // ENTER
        {"t<lalt><enter>", "<C>hange", "cthe end<enter>", "< THE END >"},           // C
        {"q<lalt><enter>ab<enter>", "< AB >", "ncd<enter>", "< CD >"},              // n
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundled);
        TempDir dir;
        standardFiles(dir.path());
        PtyProcess p(demo(dir, TerminalKind::Kitty));
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", waitMs));
        p.type("x");
        ASSERT_TRUE(p.waitForText("<F10>-Quit", waitMs));
        p.type(c.opening);
        ASSERT_TRUE(p.waitForText(c.shown, waitMs)) << p.screen().dump();
        p.type(c.bundled);
        EXPECT_TRUE(p.waitForText(c.checked, waitMs)) << p.screen().dump();
        p.type("<esc><f10>");
        EXPECT_TRUE(exitedWith(p.waitExit(waitMs), 0));
    }
}

}  // namespace
}  // namespace voxline
