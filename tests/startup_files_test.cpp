// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up and the end of a run with files in trouble: notices that must be seen, files that
// are refused, a stop during a load, and saves that the folder refuses.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "lifecycle/startup.hpp"
#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "platform/stop_request.hpp"
#include "support/headless.hpp"
#include "support/scoped_env.hpp"
#include "support/scratch_mount.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using testing::crlfLines;
using testing::Headless;

// All 25 rows, each ended by a newline. A message wrapped over two rows is therefore not found as
// one string unless the caller first turns the newlines into blanks.
std::string screenText(const Headless& h) {
    std::string t;
    for (int r = 1; r <= 25; ++r) t += h.text(r) + "\n";
    return t;
}

// The order is whatever the file system gives, so callers check that there is one entry before
// taking the first, or sort the names.
std::vector<fs::path> entriesOf(const fs::path& dir) {
    std::vector<fs::path> e;
    for (const auto& x : fs::directory_iterator(dir)) e.push_back(x.path());
    return e;
}

TEST(StartupFiles, InDemoModeANoticeWaitsForAKeyPressedAfterItAppears) {
    Headless h;
    h.writeStandardFiles("1");
    // CAT has no second line to pair with, which makes the last record unfinished and brings up
    // the notice.
    h.writeFile("Word.dic", crlfLines({"WINE", "wyne", "CAT"}));
    std::string notice, talkRow1;
    h.type("x");  // ends the banner and stays queued
    // A probe runs when the script reaches it, between the keys before and after it. This one sees
    // the notice still up although x was queued earlier; only the k that follows may end it.
    h.probe([&] { notice = screenText(h); }).type("k");
    h.probe([&] { talkRow1 = h.text(1); }).type("<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    EXPECT_NE(notice.find("Word.dic ends with an unfinished word"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Press any key to continue"), std::string::npos) << notice;
    EXPECT_EQ(talkRow1, "");  // the banner key was dropped by the talk loop, not typed
    // The backup holds the file as it was, the unpaired CAT included, so the user can still repair
    // it.
    EXPECT_EQ(h.file("Word.dic.bak"), crlfLines({"WINE", "wyne", "CAT"}));
}

// The notice is a start-up screen: its key is taken without a click, as the creation screens'
// are; the talk screen then clicks as the feedback (Beep) says.
TEST(StartupFiles, ANoticeIsDismissedSilently) {
    Headless h;
    h.writeStandardFiles("1");
    h.writeFile("Word.dic", crlfLines({"WINE", "wyne", "CAT"}));
    std::string notice;
    int beforeTalk = -1;
    h.probe([&] { notice = screenText(h); }).type("k");
    h.probe([&] { beforeTalk = h.speaker.count(600); }).type("ab<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(notice.find("Press any key to continue"), std::string::npos) << notice;
    EXPECT_EQ(beforeTalk, 0);
    EXPECT_GE(h.speaker.count(600), 2);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"ab \r"});
}

TEST(StartupFiles, InDemoModeTheRow25NoteStaysUntilAKeyIsTyped) {
    Headless h;
    h.writeStandardFiles("1");
    h.session.startupNotice = "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty";
    std::string before, after;
    // The first probe looks before anything is typed in the talk screen, the second after the a
    // has been taken.
    h.type("x").probe([&] { before = h.text(25); }).type("a");
    h.probe([&] { after = h.text(25); }).type("<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    EXPECT_EQ(before, "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty");
    // The key legend is back on the row; its first ten columns are enough to tell it from the
    // note.
    EXPECT_EQ(after.substr(0, 10), "<Esc>-Clr ");
}

// Two notes from the start (the keys that cannot be seen, no sound device) are both shown
// whole, wrapped at blanks.
TEST(StartupFiles, EveryStartNoticeIsShownWholeWrappedAtBlanks) {
    Headless h;
    h.writeStandardFiles("1");
    const std::string keys =
        "Shift, Ctrl, Alt, Caps Lock pressed alone need kitty, foot, Ghostty or WezTerm";
    const std::string sound =
        "No sound device, tones are silent: ALSA: Couldn't open audio device: "
        "No such file or directory";
    // The second note has 94 characters, more than a row of 80 can hold, so it must be broken
    // somewhere.
    h.session.startupNotices = {keys, sound};
    std::string notice;
    h.type("x");  // ends the banner and stays queued
    h.probe([&] { notice = screenText(h); }).type("k<f10>");
    ASSERT_EQ(h.run({"/S"}), 0);
    std::string joined;  // the rows of the page joined again at their breaks
    std::istringstream rows(notice);
    for (std::string row; std::getline(rows, row);) {
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
        // is erased and adds nothing to the joined text.
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) joined += (joined.empty() ? "" : " ") + row;
    }
    EXPECT_NE(joined.find(keys), std::string::npos) << notice;
    EXPECT_NE(joined.find(sound), std::string::npos) << notice;
}

// Every row the notices fill, page by page, with the prompt of each page.
struct Pages {
    // rows[i] and prompts[i] belong to the same page: both grow by one whenever a page is grabbed.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> prompts;
};

TEST(StartupFiles, NoticesWrapAtBlanksAndArePagedWithNoneLost) {
    std::vector<std::string> problems;
    // Each of these has 178 or 179 characters and so needs at least three rows. Twelve of them
    // need 36 or more, beyond the 20 rows read from a page, which forces a second page.
    for (int i = 1; i <= 12; ++i) {
        std::string p = "Notice " + std::to_string(i) + ":";
        for (int w = 0; w < 25; ++w) p += " word" + std::to_string(w) + (w % 7 == 0 ? "," : "");
        problems.push_back(p);
    }
    problems.push_back(std::string(100, 'x') + " end");  // a word longer than a row
    Headless h;
    Pages pages;
    // Takes the page on the screen at the moment a key is asked for: the notices from rows 3 to
    // 22, the prompt from row 24.
    auto grab = [&] {
        std::vector<std::string> rows;
        for (int r = 3; r <= 22; ++r) rows.push_back(h.text(r));
        pages.rows.push_back(rows);
        pages.prompts.push_back(h.text(24));
    };
    // Five grabs are more than the pages expected. A grab runs only when a page waits for its key,
    // so the number stored is the number of pages really shown.
    for (int i = 0; i < 5; ++i) h.probe(grab).type("k");
    // Should the notices ask for a sixth key, this ends the test instead of leaving it waiting.
    h.probe([] { throw testing::ScriptEnded{}; });
    try {
        showFileNotices(h.session, problems);
    } catch (const testing::ScriptEnded&) {
    }
    ASSERT_GE(pages.rows.size(), 2u);
    // Each notice is found whole, its rows broken only where it had a blank (a word longer than
    // a row fills the row and goes on in the next). An empty row or a new page ends a notice.
    std::vector<std::string> found;
    for (std::size_t p = 0; p < pages.rows.size(); ++p) {
        // Every page but the last must announce that more follows, and only the last may offer to
        // continue.
        const bool last = p + 1 == pages.rows.size();
        EXPECT_NE(pages.prompts[p].find(last ? "Press any key to continue" : "More follows (page"),
                  std::string::npos)
            << pages.prompts[p];
        // Both start afresh on each page, so a notice that ran over a page break would be found as
        // two pieces and fail the comparison.
        std::string current, previous;
        for (const std::string& r : pages.rows[p]) {
            EXPECT_LE(r.size(), 80u);
            if (r.empty()) {
                if (!current.empty()) found.push_back(current);
                current.clear();
            } else {
                // A full row of 80 is taken as a word cut in the middle and joined without a
                // blank. The hundred x's come as 80, then 20 with " end", and give back the
                // original text; shorter rows get back the blank they were broken at.
                current += (current.empty() || previous.size() == 80 ? "" : " ") + r;
            }
            previous = r;
        }
        // The last notice of a page need not have an empty row after it.
        if (!current.empty()) found.push_back(current);
    }
    // Compares order and number as well as text, so a notice lost, doubled or moved at a page
    // break shows here.
    EXPECT_EQ(found, problems);
    // The exact row: the prompt begins at column 27, with no page count added.
    EXPECT_EQ(pages.prompts.back(), std::string(26, ' ') + "Press any key to continue");
}

TEST(StartupFiles, ALinkToAnotherUsersFileIsNeitherReadNorWrittenAndTheListIsRescued) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    Headless h;
    h.writeStandardFiles("1");
    testing::TempDir elsewhere, rescue;
    const fs::path theirs = elsewhere.path() / "passwd";
    const std::string theirBytes = "root:x:0:0:root:/root:/bin/sh\nuser:x:1:1::/:/bin/sh\n";
    testing::put(theirs, theirBytes);
    // A group of -1 leaves the group as it is; only the owner changes, and the owner is what the
    // refusal rests on.
    ASSERT_EQ(::chown(theirs.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    fs::remove(h.dir.path() / "Macro.Lst");
    fs::create_symlink(theirs, h.dir.path() / "Macro.Lst");
    h.session.rescueDir = rescue.path();

    std::string notice, failure;
    // The first k leaves the notice. Then t is spoken from the default list, F10 fails to save and
    // shows why, k leaves that screen, and the second F10 saves to the rescue folder.
    h.probe([&] { notice = screenText(h); }).type("k");
    h.type("t<enter><f10>");
    h.probe([&] { failure = screenText(h); }).type("k<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(notice.find("Macro.Lst is not read: it is a link to " + theirs.string()),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("belongs to another user"), std::string::npos) << notice;
    EXPECT_NE(failure.find("F10 again"), std::string::npos) << failure;
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"the \r"});  // the default macro list
    // Neither the target's bytes nor the link may change. Replacing the name with a new file would
    // spare the target but turn the link into a plain file.
    EXPECT_EQ(testing::bytesOf(theirs), theirBytes);
    EXPECT_TRUE(fs::is_symlink(h.dir.path() / "Macro.Lst"));
    const std::vector<fs::path> saved = entriesOf(rescue.path());
    // A rescue makes one folder of its own inside rescueDir, and the files lie in that.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(testing::bytesOf(saved[0] / "Macro.Lst"), crlfLines({"T", "the", "the"}));
    EXPECT_NE(h.session.exitMessage.find("Nothing is lost"), std::string::npos);
}

// Something that is not a file under a file's name: nothing is read from it or written to it,
// the default content serves, and the second F10 saves that file in the rescue folder.
TEST(StartupFiles, AFolderPipeSocketOrCircularLinkInAFilesPlaceIsRefusedAndRescued) {
    struct Case {
        const char* file;
        const char* reason;
        // What must still be in the place after the run: the program may not clear it away to make
        // room for its own file.
        fs::file_type kind;
        // Puts the thing at the given path, which has been emptied before the call.
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"Word.dic", "it is a folder, not a file", fs::file_type::directory,
         [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"Word.dic", "it is a named pipe (FIFO), not a file", fs::file_type::fifo,
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"Word.dic", "it is a socket, not a file", fs::file_type::socket,
         [](const fs::path& p) {
             // bind creates the socket's entry in the folder, and the entry outlives the close, so
             // the program meets a socket that nobody listens on.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // One byte fewer than the field holds is copied into a zeroed struct, so the path
             // ends in a NUL even when it has to be cut.
             std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(fd);
         }},
        {"Word.dic", "it is a link that leads round in a circle, never to a file",
         fs::file_type::symlink, [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        {"Voxline.cfg", "it is a folder, not a file", fs::file_type::directory,
         [](const fs::path& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.reason);
        Headless h;
        h.writeStandardFiles("1");
        // This entry differs from the default list, so what is spoken tells which list was in use:
        // "kat" if this file was read, "cat" if it was refused.
        h.writeFile("Word.dic", crlfLines({"CAT", "kat"}));
        const fs::path place = h.dir.path() / c.file;
        // The name must be free first: mkfifo, bind and create_symlink all fail on a name that is
        // taken.
        fs::remove(place);
        c.make(place);
        testing::TempDir rescue;
        // This folder does not exist yet, so the rescue has to create it before its own folder
        // inside.
        h.session.rescueDir = rescue.path() / "voxline-rescue";

        std::string notice, failure;
        // The notice's rows read as one text: they were broken at blanks.
        h.probe([&] {
             notice = screenText(h);
             std::replace(notice.begin(), notice.end(), '\n', ' ');
         }).type("k");
        // Default settings ask for the port first.
        if (std::string(c.file) == "Voxline.cfg") h.type("1<pause:3s>");
        // The word is spoken before the first F10, which shows that a refused file does not keep
        // the program from talking.
        h.type("cat<enter><f10>");
        h.probe([&] { failure = screenText(h); }).type("k<f10>");
        ASSERT_EQ(h.run(), 0) << h.session.exitMessage;
        // Keys left over would mean that a screen the script counted on never came.
        EXPECT_TRUE(h.source.exhausted());
        EXPECT_NE(notice.find(std::string(c.file) + " is not read: " + c.reason +
                              ". Nothing is read from it or written to it."),
                  std::string::npos)
            << notice;
        EXPECT_NE(failure.find("F10 again"), std::string::npos) << failure;
        // symlink_status looks at the entry itself. Following the circular link would end in an
        // error instead of giving its type.
        EXPECT_EQ(fs::symlink_status(place).type(), c.kind);
        const std::vector<fs::path> saved = entriesOf(h.session.rescueDir);
        ASSERT_EQ(saved.size(), 1u);
        // With the dictionary refused, CAT is unknown and the default entry is what gets rescued.
        // With only the settings refused, the dictionary is read as usual and CAT becomes "kat".
        if (std::string(c.file) == "Word.dic") {
            // The default list: the word CAT of the refused file is not known.
            EXPECT_EQ(h.link.sent, std::vector<std::string>{"cat \r"});
            EXPECT_EQ(testing::bytesOf(saved[0] / "Word.dic"), crlfLines({"WINE", "wyne"}));
        } else {
            EXPECT_EQ(h.link.sent, std::vector<std::string>{"kat \r"});
            // Three lines of one digit with CR and LF take three bytes each, hence nine.
            EXPECT_EQ(testing::bytesOf(saved[0] / "Voxline.cfg").substr(0, 9),
                      crlfLines({"9", "2", "1"}));
        }
    }
}

TEST(StartupFiles, TheUsersOwnLinkIsReadAndWrittenThroughAndStaysALink) {
    Headless h;
    h.writeStandardFiles("1");
    testing::TempDir elsewhere;
    const fs::path mine = elsewhere.path() / "my-macros";
    // Three lines make one macro record. HI is not in the default list, so hearing its text proves
    // that the link was followed.
    testing::put(mine, crlfLines({"HI", "hello there", "hello there"}));
    fs::remove(h.dir.path() / "Macro.Lst");
    fs::create_symlink(mine, h.dir.path() / "Macro.Lst");
    h.type("hi<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hello there \r"});
    // Had the save renamed a new file over the name, a plain file would stand here and the user's
    // own would no longer be updated.
    EXPECT_TRUE(fs::is_symlink(h.dir.path() / "Macro.Lst"));
    EXPECT_EQ(testing::bytesOf(mine), crlfLines({"HI", "hello there", "hello there"}));
    // A temporary or backup file left beside the link's target would be a second entry.
    EXPECT_EQ(entriesOf(elsewhere.path()).size(), 1u);
}

TEST(StartupFiles, AFileBeyondTheBoundIsMovedAsideWholeAndTheDefaultsServe) {
    Headless h;
    h.writeStandardFiles("1");
    // Ten bytes over the bound: 16,777,216 + 10 gives the 16777226 that the notice must state.
    testing::putSized(h.dir.path() / "Word.dic", maxFileBytes + 10);
    std::string notice;
    h.probe([&] { notice = screenText(h); }).type("k");
    h.type("wine<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(notice.find("Word.dic is not read: it holds 16777226 bytes"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("It is kept whole as Word.dic.bak."), std::string::npos) << notice;
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"wyne \r"});
    // The size shows that the file was moved whole, not cut to the bound.
    EXPECT_EQ(fs::file_size(h.dir.path() / "Word.dic.bak"), maxFileBytes + 10);
    // The name is free after the move, so the save at the end writes the default list there and
    // leaves the backup alone.
    EXPECT_EQ(h.file("Word.dic"), crlfLines({"WINE", "wyne"}));
}

// A Word.dic that ends exactly at 16 MiB (16,777,216 bytes) is read whole, as one byte less is.
TEST(StartupFiles, AFileOfExactlySixteenMebibytesIsRead) {
    const std::size_t bound = 16u * 1024 * 1024;
    Headless h;
    h.writeStandardFiles("1");
    std::string words = crlfLines({"WINE", "wyne", "PAD"});
    words += std::string(bound - words.size() - 2, 'p') + "\r\n";
    ASSERT_EQ(words.size(), bound);
    h.writeFile("Word.dic", words);
    std::string notice;
    h.probe([&] { notice = screenText(h); });
    h.type("wine<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(notice.find("Word.dic"), std::string::npos) << notice;
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"wyne \r"});
    EXPECT_FALSE(fs::exists(h.dir.path() / "Word.dic.bak"));
}

// Records beyond the 10,000 a load reads: the file is kept whole aside, as one beyond 16 MiB.
TEST(StartupFiles, AFileOfMoreRecordsThanALoadReadsIsMovedAsideWholeAndTheDefaultsServe) {
    Headless h;
    h.writeStandardFiles("1");
    std::string macros;
    // 10,001 records of six bytes are 60,006 bytes, far below the bound on size, so only the
    // number of records can cause the refusal.
    for (int i = 0; i < 10001; ++i) macros += "\r\n\r\n\r\n";  // empty macros, cheap on disk
    h.writeFile("Macro.Lst", macros);
    std::string notice;
    h.probe([&] {
         // The message is longer than a row, so its line breaks are turned back into blanks before
         // it is searched for.
         notice = screenText(h);
         std::replace(notice.begin(), notice.end(), '\n', ' ');
     }).type("k");
    h.type("t<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_TRUE(h.source.exhausted());
    EXPECT_NE(notice.find("Macro.Lst is not read: it holds more than the 10000 macros the "
                          "program reads. It is kept whole as Macro.Lst.bak."),
              std::string::npos)
        << notice;
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"the \r"});
    // Byte for byte the file as written, including the records beyond the limit.
    EXPECT_EQ(h.file("Macro.Lst.bak"), macros);
    EXPECT_EQ(h.file("Macro.Lst"), crlfLines({"T", "the", "the"}));
}

TEST(StartupFiles, AStopRequestedDuringALoadEndsTheRunAndLeavesTheListsAlone) {
    Headless h;
    // With "0" in the settings the program asks for the port; the 1 typed below answers, and the
    // stop is noted right after it.
    h.writeStandardFiles("0");
    const std::string words = h.file("Word.dic");
    h.type("1").probe([] { noteStopRequest(SIGTERM); }).type("<pause:3s>");
    const std::optional<int> status = h.run();
    // Cleared before the first ASSERT, which leaves the test when it fails: a request still
    // standing would then stop the runs of later tests.
    clearStopRequest();
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(h.session.listsLoaded);
    EXPECT_TRUE(h.link.opens.empty());
    // The lists were never loaded, so saving them at the end would have overwritten the user's
    // words with something else.
    EXPECT_EQ(h.file("Word.dic"), words);
    // The link never opened, so the question comes again at the next start.
    EXPECT_EQ(h.file("Voxline.cfg").substr(h.file("Voxline.cfg").size() - 5), " 0 \r\n");
}

TEST(StartupFiles, ClosingTheTerminalAtThePortQuestionAfterATimeoutKeepsTheQuestion) {
    Headless h;
    h.writeStandardFiles("1");
    // The first attempt to open the link times out, which leads to the error screen and from there
    // to the port question.
    h.link.timeoutsOnOpen = 1;
    h.type("k");  // the "Synthesizer not detected" screen
    // Thrown while the program waits for the answer, as when the terminal is closed at that
    // moment.
    h.probe([] { throw TerminationRequested(SIGHUP); });
    ASSERT_EQ(h.run(), 0);
    const std::string cfg = h.file("Voxline.cfg");
    // The file began with port 1. The five bytes compared are blank, 0, blank, CR and LF: the port
    // that failed is not kept.
    EXPECT_EQ(cfg.substr(cfg.size() - 5), " 0 \r\n") << cfg;
}

TEST(StartupFiles, F10AgainInAFolderThatRefusesTheFilesSavesThemInTheRescueFolderAndEnds) {
    // The three files, and with prediction on the file of the user's own words as a fourth.
    for (const bool predicting : {false, true}) {
        SCOPED_TRACE(predicting ? "prediction on" : "prediction off");
        testing::ScopedEnv env("VOXLINE_PREDICT", predicting ? "1" : "0");
        Headless h;
        h.writeStandardFiles("1");
        testing::TempDir rescue;
        h.session.rescueDir = rescue.path();
        std::string failure;
        h.type("hi<space>");
        h.probe([&] {
            // The macro file's name is taken by a folder that is not empty: it can never be
            // replaced.
            fs::remove(h.dir.path() / "Macro.Lst");
            fs::create_directories(h.dir.path() / "Macro.Lst" / "blocked");
        });
        h.type("<f10>");
        h.probe([&] { failure = screenText(h); }).type("k");
        h.type("<f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_NE(failure.find("Could not save " + (h.dir.path() / "Macro.Lst").string()),
                  std::string::npos)
            << failure;
        EXPECT_NE(failure.find("press F10 again"), std::string::npos) << failure;
        EXPECT_NE(failure.find("saved in " + rescue.path().string()), std::string::npos) << failure;
        const std::vector<fs::path> saved = entriesOf(rescue.path());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(testing::bytesOf(saved[0] / "Macro.Lst"), crlfLines({"T", "the", "the"}));
        EXPECT_EQ(testing::bytesOf(saved[0] / "Word.dic"), crlfLines({"WINE", "wyne"}));
        EXPECT_TRUE(fs::exists(saved[0] / "Voxline.cfg"));
        EXPECT_EQ(fs::exists(saved[0] / "Predict.lm"), predicting);
        // The files the message counts are the files the rescue saves.
        EXPECT_EQ(entriesOf(saved[0]).size(), predicting ? 4u : 3u);
        const std::string count = predicting ? "four" : "three";
        EXPECT_NE(failure.find("if it still fails, the " + count + " files are then"),
                  std::string::npos)
            << failure;
        EXPECT_EQ(h.session.exitStatus, 0);
    }
}

// A folder that cannot take the files is told at the start, before a conversation's new words
// and macros are typed; F10 then rescues them as before.
TEST(StartupFiles, AReadOnlyFolderIsToldAtTheStart) {
    Headless h;
    std::string why;
    auto device = testing::ScratchMount::make(h.dir.path(), 256, why);
    if (!device) GTEST_SKIP() << why;
    h.writeStandardFiles("1");
    testing::TempDir rescue;
    h.session.rescueDir = rescue.path();
    device->setReadOnly(true);
    std::string atStart, talking;
    h.probe([&] { atStart = screenText(h); }).type("k");
    h.probe([&] { talking = screenText(h); });
    h.type("<f10>").type("k").type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(atStart.find("The folder " + h.dir.path().string() +
                           " cannot be written (Read-only file system)"),
              std::string::npos)
        << atStart;
    EXPECT_NE(atStart.find(rescue.path().string()), std::string::npos) << atStart;
    EXPECT_NE(talking.find("Instant Talk Keys"), std::string::npos) << talking;
    EXPECT_EQ(entriesOf(rescue.path()).size(), 1u) << "F10 rescues the files as before";
}

TEST(StartupFiles, F10OnAFullOrReadOnlyDeviceSaysWhyKeepsEverythingAndSavesOnceItTakesFiles) {
    struct Case {
        const char* name;
        bool readOnly;
        const char* reason;
    };
    for (const Case c : {Case{"full device", false, "No space left on device"},
                         Case{"read-only device", true, "Read-only file system"}}) {
        SCOPED_TRACE(c.name);
        Headless h;
        std::string why;
        // Mounted before the standard files are written, so that they land on the device. Declared
        // after h, it is also destroyed before h and the folder it is mounted on. Where no mount
        // can be made, the test is skipped with the reason.
        auto device = testing::ScratchMount::make(h.dir.path(), 256, why);
        if (!device) GTEST_SKIP() << why;
        h.writeStandardFiles("1");
        const std::string before = h.file("Word.dic") + h.file("Macro.Lst") + h.file("Voxline.cfg");
        // Feedback set to Silent: a change that lives in memory only until the save.
        h.type("k<f1><f2>s<esc>hello<space>");
        // The device turns bad only after the load and the change of settings, so there is
        // something in memory that the disk does not have.
        h.probe([&] { c.readOnly ? device->setReadOnly(true) : device->fill(); });
        h.type("<f10>");
        std::string shown, onDisk;
        h.probe([&] {
            shown = screenText(h);
            // Read while the failure screen is up: a save that emptied or half wrote a file before
            // failing would show here.
            onDisk = h.file("Word.dic") + h.file("Macro.Lst") + h.file("Voxline.cfg");
        });
        h.type("k");
        // The device takes files again before the second F10, so that key must save in place and
        // not go on to a rescue.
        h.probe([&] { c.readOnly ? device->setReadOnly(false) : device->unfill(); });
        h.type("<f10>");
        ASSERT_EQ(h.run(), 0);
        for (const char* name : {"Word.dic", "Macro.Lst", "Voxline.cfg"}) {
            EXPECT_NE(
                shown.find("Could not save " + (h.dir.path() / name).string() + ": " + c.reason),
                std::string::npos)
                << shown;
        }
        EXPECT_NE(shown.find("Nothing is lost"), std::string::npos) << shown;
        EXPECT_EQ(onDisk, before);
        // The second line of the settings now carries the Silent choice, which outlived the failed
        // save in memory.
        EXPECT_EQ(splitLines(h.file("Voxline.cfg")).at(1), "1");
        EXPECT_EQ(h.file("Word.dic"), crlfLines({"WINE", "wyne"}));
        // Nothing went to another folder, so there is nothing to tell the user at the end.
        EXPECT_EQ(h.session.exitMessage, "");
    }
}

// A run stopped in a folder whose macro file became a folder, with the files system-wide
// limited to `limit` bytes (a nearly full disk): the exit status and what is where.
struct RescueRun {
    // Stays -1 if the run gives no status, which matches neither success nor the expected failure.
    int status = -1;
    // File names without their folders, sorted so that a test can compare them with a fixed list.
    std::vector<std::string> rescued;
    std::size_t rescueFolders = 0;
    bool rescueBase = false;  // the folder of rescues is there
    std::string message;
};

RescueRun stopWithALimit(rlim_t limit) {
    Headless h;
    h.writeStandardFiles("1");
    // The 3,000 letters put this file beyond a limit of 1000 bytes, while the other two still fit.
    h.writeFile("Macro.Lst", crlfLines({"T", "the", "the", "LONG", std::string(3000, 'l'), "l"}));
    testing::TempDir home;
    const fs::path rescue = home.path() / "voxline-rescue";
    h.session.rescueDir = rescue;
    // The data folder is named as "." from inside it: messages must still name it in full.
    const fs::path before = fs::current_path();
    // The working folder belongs to the whole process, so it is put back before this function
    // returns.
    fs::current_path(h.dir.path());
    h.platform.dataDir = ".";
    // Held in an optional so that the limit can begin inside the probe, after the load, and be
    // lifted at a chosen point.
    std::optional<testing::FileSizeLimit> full;
    h.type("hi<space>");
    h.probe([&] {
        fs::remove(h.dir.path() / "Macro.Lst");
        fs::create_directories(h.dir.path() / "Macro.Lst" / "blocked");
        full.emplace(limit);
        // Must come last, as nothing after it in the probe would run. A stop gives no second
        // chance to press F10, so the files go to the rescue at once.
        throw TerminationRequested(SIGHUP);
    });
    RescueRun r;
    r.status = h.run().value_or(-1);
    // Lifted as soon as the run is over, so that whatever the test program itself writes next is
    // not cut short.
    full.reset();
    fs::current_path(before);
    r.message = h.session.exitMessage;
    // No empty folder is left: not even the folder of rescues.
    r.rescueBase = fs::exists(rescue);
    // Listing a folder that does not exist throws, so an empty list stands in when there is no
    // folder of rescues.
    for (const fs::path& d : r.rescueBase ? entriesOf(rescue) : std::vector<fs::path>{}) {
        ++r.rescueFolders;
        for (const fs::path& f : entriesOf(d)) r.rescued.push_back(f.filename().string());
    }
    std::sort(r.rescued.begin(), r.rescued.end());
    // canonical resolves links in the temporary path, giving the name that the working folder is
    // known by.
    EXPECT_NE(r.message.find(fs::canonical(h.dir.path()).string()), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(" ./"), std::string::npos) << r.message;
    EXPECT_EQ(r.message.find(" ."), std::string::npos) << r.message;
    return r;
}

TEST(StartupFiles, TheRescueTriesEveryFileAndSaysWhichOneIsLost) {
    // Word.dic takes 12 bytes and fits; the macro file has more than 3,000 and does not. Its
    // failure must not stop the rescue of the other files.
    const RescueRun r = stopWithALimit(1000);  // the long macro does not fit, the rest does
    EXPECT_EQ(r.status, 1) << r.message;
    EXPECT_EQ(r.rescued, (std::vector<std::string>{"Voxline.cfg", "Word.dic"})) << r.message;
    EXPECT_NE(r.message.find("Macro.Lst was saved nowhere"), std::string::npos) << r.message;
    // The reassuring sentence may not appear once a file is gone.
    EXPECT_EQ(r.message.find("Nothing is lost"), std::string::npos) << r.message;
}

TEST(StartupFiles, ARescueFolderThatTookNoFileIsRemoved) {
    // Four bytes are fewer than even the 12 of Word.dic, so every file fails and the folders made
    // for the rescue have to go again.
    const RescueRun r = stopWithALimit(4);
    EXPECT_EQ(r.status, 1) << r.message;
    EXPECT_EQ(r.rescueFolders, 0u) << r.message;
    EXPECT_FALSE(r.rescueBase) << r.message;
    EXPECT_NE(r.message.find("Word.dic, Macro.Lst and Voxline.cfg were saved nowhere"),
              std::string::npos)
        << r.message;
}

// With HOME unset the folder of rescues lies in a folder every user writes: a link or a folder
// that another user planted under its name is never gone through, and what is rescued is the
// user's alone, files 0600 in folders 0700.
TEST(StartupFiles, TheRescueNeverGoesThroughWhatAnotherUserPlantedAndIsTheUsersAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
    constexpr uid_t other = 65534;
    struct Case {
        const char* name;
        std::function<void(const fs::path& base, const fs::path& theirs)> plant;
    };
    const Case cases[] = {
        {"nothing there yet", [](const fs::path&, const fs::path&) {}},
        {"another user's link",
         [](const fs::path& base, const fs::path& theirs) {
             fs::create_symlink(theirs, base);
             ASSERT_EQ(::lchown(base.c_str(), other, other), 0);
         }},
        {"another user's folder",
         [](const fs::path& base, const fs::path&) {
             fs::create_directory(base);
             ASSERT_EQ(::chown(base.c_str(), other, other), 0);
             ASSERT_EQ(::chmod(base.c_str(), 0777), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless h;
        h.writeStandardFiles("1");
        testing::TempDir tmp;  // as /tmp: every user writes it, the sticky bit on
        ASSERT_EQ(::chmod(tmp.path().c_str(), 01777), 0);
        const fs::path theirs = tmp.path() / "theirs";
        fs::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), other, other), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
        const fs::path base = tmp.path() / "voxline-rescue";
        c.plant(base, theirs);
        h.session.rescueDir = base;
        h.type("hi<space>");
        h.probe([&] {
            fs::remove(h.dir.path() / "Macro.Lst");
            fs::create_directories(h.dir.path() / "Macro.Lst" / "blocked");
            throw TerminationRequested(SIGHUP);
        });
        EXPECT_EQ(h.run(), 0) << h.session.exitMessage;
        EXPECT_TRUE(entriesOf(theirs).empty()) << "written into another user's folder";
        // The one rescue folder, wherever it was made, and what it holds.
        std::vector<fs::path> folders;
        for (const fs::path& b : entriesOf(tmp.path())) {
            struct stat st {};
            if (b == theirs || ::lstat(b.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
            for (const fs::path& d : entriesOf(b)) folders.push_back(d);
        }
        ASSERT_EQ(folders.size(), 1u) << h.session.exitMessage;
        const fs::path& folder = folders[0];
        EXPECT_NE(h.session.exitMessage.find("Saved in the rescue folder " + folder.string()),
                  std::string::npos)
            << h.session.exitMessage;
        struct stat st {};
        ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        std::vector<std::string> names;
        for (const fs::path& f : entriesOf(folder)) {
            names.push_back(f.filename().string());
            ASSERT_EQ(::lstat(f.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << f;
            EXPECT_EQ(st.st_uid, ::geteuid()) << f;
            EXPECT_EQ(st.st_mode & 07777, 0600u) << f;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Macro.Lst", "Voxline.cfg", "Word.dic"}));
        EXPECT_EQ(testing::bytesOf(folder / "Macro.Lst"), crlfLines({"T", "the", "the"}));
    }
}

TEST(StartupFiles, TheStartRemovesTheTemporaryFilesOfAKilledSaveOnly) {
    Headless h;
    h.writeStandardFiles("1");
    // The child ends at once and is waited for, so its number belongs to a process that has ended
    // and is not left as a zombie.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The name carries the number of the process that was saving, which is how a leftover is told
    // from a save still going on.
    const std::string stale = ".Macro.Lst.voxline-tmp-" + std::to_string(gone) + "-0";
    const std::string live = ".Macro.Lst.voxline-tmp-1-0";  // process 1 lives
    h.writeFile(stale, "T\r\nthe");
    h.writeFile(live, "T\r\nthe");
    // Both start at the opposite of what is expected, so a probe that never ran would fail the
    // test.
    bool staleAtTalk = true, liveAtTalk = false;
    // Looked at during the run, which shows that the start did the removing and not the save at
    // the end.
    h.probe([&] {
        staleAtTalk = h.fileExists(stale);
        liveAtTalk = h.fileExists(live);
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_FALSE(staleAtTalk);
    EXPECT_TRUE(liveAtTalk);
}

}  // namespace
}  // namespace voxline
