// SPDX-License-Identifier: GPL-3.0-or-later
#include "lifecycle/startup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <map>

#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

const std::string statusLine =
    "<Esc>-Clr <Shift>-ViewMac <Alt>-Mac <Ctrl>-ViewWrd <Tab>-Wrd <F1>-Hlp <F10>-Quit";

TEST(Startup, DemoSwitchAnywhereInAnyCase) {
    // "/S" is a whole argument: inside a path such as /srv/x it is not the switch.
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"/S"}, true},          {{"/s"}, true},    {{"one", "/S", "two"}, true},
        {{"x/sy"}, false},       {{"  /s "}, true}, {{"S"}, false},
        {{"-s"}, false},         {{}, false},       {{"/", "S"}, false},
        {{"/srv/x"}, false},     {{"/Srv"}, false}, {{"--demo"}, true},
        {{"a", "--demo"}, true}, {{"/S/"}, false},
    };
    for (const auto& [args, demo] : cases) {
        std::string shown;
        for (const auto& a : args) shown += "[" + a + "]";
        EXPECT_EQ(commandLineSelectsDemo(args), demo) << shown;
    }
}

TEST(Startup, FirstDemoRunCreatesTheFilesAndReachesTheTalkScreen) {
    Headless h;
    std::string banner[26], settingsMessage, wordMessage, macroMessage;
    // The key that ends the banner stays queued for the talk loop; each file message waits for
    // a key of its own.
    h.probe([&] {
         for (int r = 1; r <= 25; ++r) banner[r] = h.text(r);
     })
        .type("x")
        .probe([&] { settingsMessage = h.text(22); })
        .type("k")
        .probe([&] { wordMessage = h.text(22); })
        .type("a")
        .probe([&] { macroMessage = h.text(22); })
        .type("b");
    std::string rows[26];
    h.probe([&] {
        for (int r = 1; r <= 25; ++r) rows[r] = h.row(r);
    });
    h.type("<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);

    // Every row of the banner: its texts at column 20, and nothing else on the screen.
    const std::map<int, std::string> bannerTexts = {
        {6, "          VOXLINE 2.0"},
        {8, "      DEMONSTRATION OPTION"},
        {10, "   This option will not speak."},
        {11, "  Words that are normally spoken"},
        {12, "are displayed in capitals as follows:"},
        {14, "         < SPEAKING >"},
        {16, "    Press any key to continue"},
    };
    for (int r = 1; r <= 25; ++r) {
        const auto it = bannerTexts.find(r);
        EXPECT_EQ(banner[r], it == bannerTexts.end() ? "" : std::string(19, ' ') + it->second)
            << "banner row " << r;
    }
    EXPECT_EQ(settingsMessage,
              std::string(13, ' ') + "File Voxline.cfg not found - Creating new Voxline.cfg file");
    EXPECT_EQ(wordMessage,
              std::string(13, ' ') + "File Word.dic not found - creating file Word.dic");
    EXPECT_EQ(macroMessage,
              std::string(13, ' ') + "File Macro.Lst not found - Creating  file Macro.lst");
    EXPECT_EQ(rows[25], statusLine);
    EXPECT_EQ(rows[16].substr(2, 19), " Instant Talk Keys ");
    EXPECT_EQ(rows[16].substr(61, 17), " VOXLINE Ver 2.0 ");
    EXPECT_EQ(rows[16][0], '\xCD');
    EXPECT_EQ(rows[24].substr(49, 28), " Memo saved <HOME>-Retrieve ");
    EXPECT_EQ(rows[17], std::string(80, ' '));

    // The demonstration leaves portConfirmed as it was and writes all three files.
    const std::string memo =
        "The startup configuration is: Color - Black on White (for Laptops with LCD      "
        "screen), Feedback - Beep, Hand - Left, Macro Menu - Vocal, Typomatic - Off ";
    EXPECT_EQ(h.file("Voxline.cfg"),
              crlfLines({"9", "2", "1", "L", " 3 ", " 1 ", memo, memo, "O", " 0 "}));
    EXPECT_EQ(h.file("Word.dic"), crlfLines({"WINE", "wyne"}));
    EXPECT_EQ(h.file("Macro.Lst"), crlfLines({"T", "the", "the"}));
}

TEST(Startup, FirstRunAsksThePortInBlackOnWhiteAndOpensIt) {
    Headless h;
    std::string question;
    Cell questionCell;
    h.type("k")  // settings file created
        .probe([&] {
            question = h.text(12);
            questionCell = h.screen.cell(12, 1);
        })
        .type("q2");         // "q" is refused with the beep, "2" picks COM2
    h.type("<pause:3s>ab");  // the word and macro messages
    h.type("hi<enter><enter><f10>");
    ASSERT_EQ(h.run(), 0);

    EXPECT_EQ(question, "Enter which Com port your synthesizer is on, 1 or 2 (X to exit):");
    EXPECT_EQ(questionCell.fg, 0);
    EXPECT_EQ(questionCell.bg, 7);
    EXPECT_EQ(h.speaker.beeps(), 1);
    ASSERT_EQ(h.link.opens.size(), 1u);
    EXPECT_EQ(h.link.opens[0].text, "com2:9600,n,8,1");
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"hi \r", "hi \r"}));
    EXPECT_EQ(h.file("Voxline.cfg").substr(0, 4), "10\r\n");
    EXPECT_NE(h.file("Voxline.cfg").find("O\r\n 1 \r\n"), std::string::npos);  // confirmed
}

// The three creation screens of a first run are silent whichever is first; the talk screen
// then clicks as the default feedback (Beep) says.
TEST(Startup, TheStartScreensAreSilentUntilTheTalkScreen) {
    Headless h;
    int beforeTalk = -1, afterTyping = -1;
    h.type("k").type("1").type("<pause:3s>ab").probe([&] { beforeTalk = h.speaker.count(600); });
    h.type("hi").probe([&] { afterTyping = h.speaker.count(600); });
    h.type("<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(beforeTalk, 0);
    EXPECT_EQ(afterTyping, 2);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hi \r"});
}

TEST(Startup, KeyDuringThePortPauseEndsItAndIsKept) {
    Headless h;
    h.writeStandardFiles("0");
    std::int64_t before = 0;
    h.probe([&] { before = h.clock.now; }).type("1<pause:1s>zq<enter>");
    ASSERT_EQ(h.run(), std::nullopt);
    EXPECT_EQ(h.clock.now - before, 1000);  // the pause ended with the key, not after 3 s
    // The key stayed queued: it is the one the talk screen drops as its first, so "q" is typed.
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"q \r"});
}

TEST(Startup, XAtThePortQuestionEndsWithoutSaving) {
    Headless h;
    h.type("k").type("X");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.file("Voxline.cfg"),
              crlfLines({"9", "2", "1", "L", "3", "1",
                         "The startup configuration is: Color - Black on White (for Laptops with "
                         "LCD      screen), Feedback - Beep, Hand - Left, Macro Menu - Vocal, "
                         "Typomatic - Off ",
                         "The startup configuration is: Color - Black on White (for Laptops with "
                         "LCD      screen), Feedback - Beep, Hand - Left, Macro Menu - Vocal, "
                         "Typomatic - Off ",
                         "O", "0"}));
    EXPECT_FALSE(h.fileExists("Word.dic"));
    EXPECT_TRUE(h.link.opens.empty());
}

TEST(Startup, TimeoutAsksThePortAgainAndKeepsTheListsInMemory) {
    Headless h;
    h.writeStandardFiles("1");
    h.link.timeoutsOnOpen = 1;
    std::string rows[6];
    h.probe([&] {
        for (int i = 0; i < 5; ++i)
            rows[i] = h.text(10 + i).substr(std::min<size_t>(27, h.text(10 + i).size()));
        // Entries added since the start exist only in memory: the file is gone now.
        std::filesystem::remove(h.dir.path() / "Word.dic");
    });
    h.type("k");
    std::string question;
    h.probe([&] { question = h.text(12); }).type("1<pause:3s>");
    h.type("wine<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(rows[0], "Synthesizer not detected");
    EXPECT_EQ(rows[1], " Try the other com port");
    EXPECT_EQ(rows[2], "or if you have no synthesizer");
    EXPECT_EQ(rows[3], "  then type VOXLINE/S");
    EXPECT_EQ(rows[4], "    (Press any Key)");
    EXPECT_EQ(question.substr(0, 20), "Enter which Com port");
    EXPECT_EQ(h.link.opens.size(), 2u);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"wyne \r"});
    EXPECT_EQ(h.file("Word.dic"), crlfLines({"WINE", "wyne"}));
}

TEST(Startup, XAfterATimeoutSavesWhatChangedInTheRunAndLeavesThePortUnconfirmed) {
    Headless h;
    h.writeStandardFiles("1");
    h.link.timeoutsOnSend = 1;
    // Feedback set to Silent on the configuration screen, then a line the synthesizer does
    // not take: the port question comes back, and X there ends the run.
    h.type("k<f1><f2>s<esc>hello<enter><pause:1s>k").type("X");
    ASSERT_EQ(h.run(), 0);
    const std::vector<std::string> lines = splitLines(h.file("Voxline.cfg"));
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "1");    // the change of this run is kept
    EXPECT_EQ(lines[9], " 0 ");  // the question comes again at the next start
    EXPECT_EQ(h.file("Word.dic"), crlfLines({"WINE", "wyne"}));
}

TEST(Startup, MissingPortShowsWrongComPortAndTheSystemReason) {
    Headless h;
    h.writeStandardFiles("1");
    h.link.unavailable = true;
    std::string shown;
    h.probe([&] {
        for (int r = 22; r <= 25; ++r) shown += h.text(r) + "\n";
    });
    h.type("k");
    ASSERT_EQ(h.run(), std::nullopt);
    EXPECT_NE(shown.find("         wrong com port set - press <ENTER> to revise"),
              std::string::npos);
    EXPECT_NE(shown.find("Press any key to exit\n"), std::string::npos);
    EXPECT_NE(shown.find("No such file or directory"), std::string::npos);
    // The key leads to the configuration screen, where F2 chooses a port; the loading screen's
    // text is gone from the talk area.
    EXPECT_EQ(h.text(25).substr(0, 10), "<Esc>-Talk");
    EXPECT_EQ(h.text(15).substr(0, 16), "\xCD\xCD Selection \xCD\xD1\xCD");
    for (int r = 1; r <= 14; ++r) EXPECT_EQ(h.text(r), "") << r;
    EXPECT_EQ(h.session.settings.portConfirmed, 1);
}

TEST(Startup, AnUnhandledErrorSavesWhatWasLoadedAndSaysOnlyThat) {
    Headless h;
    h.writeStandardFiles("1");
    std::filesystem::remove(h.dir.path() / "Word.dic");
    // Exists, and reading it fails: the first page of the process's memory is not mapped.
    std::filesystem::create_symlink("/proc/self/mem", h.dir.path() / "Word.dic");
    const std::string macros = h.file("Macro.Lst");
    struct stat before {};
    ASSERT_EQ(::stat((h.dir.path() / "Macro.Lst").c_str(), &before), 0);
    ASSERT_EQ(h.run(), 1);
    const std::string& m = h.session.exitMessage;
    EXPECT_NE(
        m.find("cannot read " + (h.dir.path() / "Word.dic").string() + ": Input/output error"),
        std::string::npos)
        << m;
    EXPECT_EQ(m.find("lists were saved"), std::string::npos) << m;
    EXPECT_NE(m.find("Saved in " + h.dir.path().string() + ": Voxline.cfg.\n"), std::string::npos)
        << m;
    EXPECT_NE(m.find("Word.dic and Macro.Lst were not written and are as they were"),
              std::string::npos)
        << m;
    EXPECT_TRUE(std::filesystem::is_symlink(h.dir.path() / "Word.dic"));
    // The macro file was never read, so it is the very file that was there: not rewritten.
    struct stat after {};
    ASSERT_EQ(::stat((h.dir.path() / "Macro.Lst").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(h.file("Macro.Lst"), macros);
}

TEST(Startup, TerminationSavesLikeF10) {
    Headless h;
    h.writeStandardFiles("0");
    h.type("1<pause:3s>");
    h.probe([] { throw TerminationRequested(SIGTERM); });
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.file("Voxline.cfg").substr(0, 3), "9\r\n");
    EXPECT_NE(h.file("Voxline.cfg").find("O\r\n 1 \r\n"), std::string::npos);
    EXPECT_TRUE(h.link.opens.size() == 1 && !h.link.isOpen());
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

TEST(Startup, ADamagedFileIsReportedKeptBesideItAndItsCompleteRecordsLoad) {
    testing::Headless h;
    h.writeStandardFiles("1");
    const std::string damaged = testing::crlfLines({"WINE", "wyne", "CAT", "kat", "DOG"});
    h.writeFile("Word.dic", damaged);
    std::string notice;
    h.probe([&] {
        for (int r = 1; r <= 25; ++r) notice += h.text(r) + "\n";
    });
    h.type("k");
    h.type("cat<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(notice.find("Word.dic"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Press any key to continue"), std::string::npos) << notice;
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"kat \r"});
    EXPECT_EQ(h.file("Word.dic"), testing::crlfLines({"WINE", "wyne", "CAT", "kat"}));
    EXPECT_EQ(h.file("Word.dic.bak"), damaged);
}

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

TEST(Startup, StoppedInAFolderThatCannotBeWrittenTheFilesGoToTheRescueFolder) {
    testing::Headless h;
    h.writeStandardFiles("1");
    testing::TempDir rescue;
    h.session.rescueDir = rescue.path();
    h.type("hi<space>");
    h.probe([&] {
        std::filesystem::remove(h.dir.path() / "Macro.Lst");
        std::filesystem::create_directories(h.dir.path() / "Macro.Lst" / "blocked");
        throw TerminationRequested(SIGHUP);
    });
    ASSERT_EQ(h.run(), 0);
    std::vector<std::filesystem::path> saved;
    for (const auto& e : std::filesystem::directory_iterator(rescue.path()))
        saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(testing::bytesOf(saved[0] / "Macro.Lst"), testing::crlfLines({"T", "the", "the"}));
    EXPECT_EQ(testing::bytesOf(saved[0] / "Word.dic"), testing::crlfLines({"WINE", "wyne"}));
    EXPECT_TRUE(std::filesystem::exists(saved[0] / "Voxline.cfg"));
    EXPECT_NE(h.session.exitMessage.find("Nothing is lost"), std::string::npos);
    EXPECT_NE(h.session.exitMessage.find(saved[0].string()), std::string::npos);
}

}  // namespace
}  // namespace voxline
