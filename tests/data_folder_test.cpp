// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder belongs to one copy of the program at a time, and the start cleans the rescue
// folders of what a killed rescue left there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>

#include "lifecycle/rescue_folders.hpp"
#include "platform/folder_lock.hpp"
#include "support/headless.hpp"
#include "support/pty_process.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using testing::Headless;

std::string screenText(const Headless& h) {
    std::string t;
    for (int r = 1; r <= 25; ++r) t += h.text(r) + "\n";
    return t;
}

// The id of a process that has ended.
pid_t goneProcess() {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    return gone;
}

TEST(FolderLock, OneHolderAtATimeWhoIsNamedAndTheFolderIsFreeAgainAfterIt) {
    testing::TempDir dir;
    std::optional<FolderLock> first(std::in_place, dir.path());
    EXPECT_EQ(first->state(), FolderLock::State::Held);
    const FolderLock second(dir.path());
    EXPECT_EQ(second.state(), FolderLock::State::HeldElsewhere);
    EXPECT_EQ(second.holder(), "process " + std::to_string(::getpid()) + " (voxline_tests)");
    first.reset();
    EXPECT_TRUE(FolderLock(dir.path()).held());
    EXPECT_EQ(FolderLock(dir.path() / "missing").state(), FolderLock::State::Unavailable);
}

// Copy A holds the folder (here the test, as a lock of its own); copy B says so and ends without
// making, reading or changing any file.
TEST(DataFolder, ASecondCopyInTheSameFolderSaysWhoHoldsItAndTouchesNoFile) {
    for (bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "a folder with files" : "an empty folder");
        Headless h;
        if (withFiles) h.writeStandardFiles("1");
        const FolderLock copyA(h.dir.path());
        ASSERT_TRUE(copyA.held());
        std::string shown;
        h.probe([&] { shown = screenText(h); }).type("k");
        ASSERT_EQ(h.run({"/S"}), 1);
        EXPECT_TRUE(h.source.exhausted());
        const std::string folder = fs::absolute(h.dir.path()).lexically_normal().string();
        const std::string who = "as process " + std::to_string(::getpid()) + " (voxline_tests)";
        EXPECT_NE(h.session.exitMessage.find("VOXLINE is already running in the folder " + folder +
                                             ", " + who + "."),
                  std::string::npos)
            << h.session.exitMessage;
        EXPECT_NE(shown.find("VOXLINE is already running in the folder"), std::string::npos)
            << shown;
        EXPECT_NE(shown.find("Press any key to end"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("DEMONSTRATION OPTION"), std::string::npos) << shown;
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(h.dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        const std::vector<std::string> three{"Macro.Lst", "Voxline.cfg", "Word.dic"};
        EXPECT_EQ(names, withFiles ? three : std::vector<std::string>{});
        if (withFiles) {
            Headless fresh;  // the same files as written before
            fresh.writeStandardFiles("1");
            for (const char* f : {"Macro.Lst", "Voxline.cfg", "Word.dic"})
                EXPECT_EQ(h.file(f), fresh.file(f)) << f;
        }
    }
}

// A folder the user may write but not read (mode 0300) cannot be locked: it cannot keep a
// second copy out, so the copy says why and ends as a second copy does, touching no file.
TEST(DataFolder, AFolderThatCannotBeLockedIsRefusedAsASecondCopyIs) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    Headless h;
    h.writeStandardFiles("1");
    Headless fresh;  // the same files as written before
    fresh.writeStandardFiles("1");
    ASSERT_EQ(::chmod(h.dir.path().c_str(), 0300), 0);
    EXPECT_EQ(FolderLock(h.dir.path()).state(), FolderLock::State::Unavailable);
    std::string shown;
    h.probe([&] { shown = screenText(h); }).type("k");
    const std::optional<int> status = h.run({"/S"});
    ::chmod(h.dir.path().c_str(), 0700);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(h.source.exhausted());
    const std::string folder = fs::absolute(h.dir.path()).lexically_normal().string();
    EXPECT_NE(h.session.exitMessage.find("VOXLINE cannot lock the folder " + folder +
                                         " (Permission denied)"),
              std::string::npos)
        << h.session.exitMessage;
    EXPECT_NE(shown.find("VOXLINE cannot lock the folder"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Press any key to end"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("DEMONSTRATION OPTION"), std::string::npos) << shown;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(h.dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Macro.Lst", "Voxline.cfg", "Word.dic"}));
    for (const char* f : {"Macro.Lst", "Voxline.cfg", "Word.dic"})
        EXPECT_EQ(h.file(f), fresh.file(f)) << f;
}

// The real program in a folder whose file system gives no locks (a double of the C library's
// flock, preloaded): for each errno such a file system's flock gives, the program says why at
// the start, runs unlocked and saves at F10; any other failure to lock is refused as before.
TEST(DataFolder, AFolderOnAFileSystemWithoutLocksIsUsedUnlockedAndSaysSo) {
    const struct {
        int err;
        bool noLocks;
    } rows[] = {
        {ENOLCK, true},      // a lock manager that is not there (NFS without lockd, a cluster's)
        {EOPNOTSUPP, true},  // a file system that does not do the call
        {ENOSYS, true},      // one mounted with its locks turned off (Lustre's noflock)
        {EINVAL, true},      // one that takes no lock on this kind of file
        {EIO, false},        // a failing disk is no reason to run unlocked
    };
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (const auto& row : rows) {
        const std::string why = std::strerror(row.err);
        SCOPED_TRACE(why);
        testing::TempDir dir;
        testing::writeStandardFiles(dir.path());
        const fs::path folder = fs::canonical(dir.path());
        const char* files[] = {"Macro.Lst", "Voxline.cfg", "Word.dic"};
        for (const char* f : files) fs::last_write_time(folder / f, old);
        testing::PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.args = {"/S"};
        o.workDir = folder;
        const char* asan = std::getenv("ASAN_OPTIONS");
        o.env = {{"LD_PRELOAD", VOXLINE_NO_LOCKS_PRELOAD},
                 {"VOXLINE_TEST_NO_LOCKS_UNDER", folder.string()},
                 {"VOXLINE_TEST_NO_LOCKS_ERRNO", std::to_string(row.err)},
                 // The double comes before the sanitizer's library in a sanitizer build.
                 {"ASAN_OPTIONS", std::string(asan ? asan : "") + ":verify_asan_link_order=0"}};
        testing::PtyProcess p(o);
        const auto page = [&] {
            std::string all;
            for (int r = 1; r <= 25; ++r) {
                std::string line = p.screen().screenRowText(r);
                line.erase(line.find_last_not_of(' ') + 1);
                if (!line.empty()) all += (all.empty() ? "" : " ") + line;
            }
            return all;
        };
        if (!row.noLocks) {
            ASSERT_TRUE(p.waitForText("Press any key to end", 10000)) << p.screen().dump();
            EXPECT_NE(
                page().find("VOXLINE cannot lock the folder " + folder.string() + " (" + why + ")"),
                std::string::npos)
                << page();
            p.type("x");
            const std::optional<int> status = p.waitExit(10000);
            ASSERT_TRUE(status && WIFEXITED(*status)) << p.screen().dump();
            EXPECT_EQ(WEXITSTATUS(*status), 1);
            for (const char* f : files) EXPECT_EQ(fs::last_write_time(folder / f), old) << f;
            continue;
        }
        ASSERT_TRUE(p.waitForText("DEMONSTRATION OPTION", 10000)) << p.screen().dump();
        p.type("x");
        // With the terminal's note of the start, the two make a page.
        ASSERT_TRUE(p.readUntil(
            [&] { return page().find("file system without locks") != std::string::npos; }, 10000))
            << p.screen().dump();
        EXPECT_NE(page().find("The folder " + folder.string() +
                              " is on a file system without locks (" + why +
                              "): it is used unlocked, and a second copy started in it would "
                              "not be kept out."),
                  std::string::npos)
            << page();
        p.type("x");
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", 10000)) << p.screen().dump();
        p.type("<f10>");
        const std::optional<int> status = p.waitExit(10000);
        ASSERT_TRUE(status && WIFEXITED(*status)) << p.screen().dump();
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Macro.Lst", "Voxline.cfg", "Word.dic"}));
        for (const char* f : files) EXPECT_GT(fs::last_write_time(folder / f), old) << f;
    }
}

TEST(DataFolder, TheFolderIsHeldForTheWholeRunAndFreeAfterIt) {
    Headless h;
    h.writeStandardFiles("1");
    FolderLock::State during = FolderLock::State::None;
    h.probe([&] { during = FolderLock(h.dir.path()).state(); }).type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(during, FolderLock::State::HeldElsewhere);
    h.session.folderLock.release();
    EXPECT_TRUE(FolderLock(h.dir.path()).held());
}

// What killed rescues leave: a folder with a temporary file of a save cut short, and an empty
// folder. Both go; a rescued file, a folder that a rescue is writing into now and a folder that
// is not one of the program's stay.
TEST(DataFolder, TheStartRemovesTheDebrisOfKilledRescuesAndKeepsWhatWasRescued) {
    Headless h;
    h.writeStandardFiles("1");
    testing::TempDir home;
    const fs::path base = home.path() / "voxline-rescue";
    h.session.rescueDir = base;
    const fs::path cut = base / "20240131-142501", empty = base / "20240131-142501-2",
                   kept = base / "20240201-090000", other = base / "my-notes";
    for (const fs::path& d : {cut, empty, kept, other}) fs::create_directories(d);
    const std::string temporary = ".Word.dic.voxline-tmp-" + std::to_string(goneProcess()) + "-0";
    testing::put(cut / temporary, "WINE\r\nwy");
    testing::put(kept / "Word.dic", "WINE\r\nwyne\r\n");
    RescueFolder writing = newRescueFolder(base);

    std::vector<fs::path> left;
    h.probe([&] {
        for (const auto& e : fs::recursive_directory_iterator(base)) left.push_back(e.path());
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    std::sort(left.begin(), left.end());
    std::vector<fs::path> want{kept, kept / "Word.dic", other, writing.path};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(left, want);
}

// A rescue made in the same second as an earlier one (whose folder is named for that second
// and holds its files) gets a new, empty folder of its own; the earlier files stay as they were.
TEST(DataFolder, ASecondRescueInTheSameSecondGetsAFolderOfItsOwn) {
    testing::TempDir home;
    const fs::path base = home.path() / "voxline-rescue";
    // The earlier rescues: one for each of the next few seconds, so that this one shares a
    // second with one of them whenever it runs.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> earlier;
    for (std::time_t t = now; t <= now + 3; ++t) {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        earlier.push_back(base / stamp);
        fs::create_directories(earlier.back());
        testing::put(earlier.back() / "Macro.Lst", "EARLIER\r\n");
    }
    std::vector<RescueFolder> made;
    for (int i = 0; i < 3; ++i) made.push_back(newRescueFolder(base));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].path);
        EXPECT_TRUE(fs::is_directory(made[i].path));
        EXPECT_TRUE(fs::is_empty(made[i].path));
        EXPECT_EQ(std::find(earlier.begin(), earlier.end(), made[i].path), earlier.end());
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(made[i].path, made[j].path);
    }
    for (const fs::path& d : earlier) EXPECT_EQ(testing::bytesOf(d / "Macro.Lst"), "EARLIER\r\n");
}

TEST(DataFolder, TheFolderOfRescuesGoesWhenNothingIsLeftInIt) {
    Headless h;
    h.writeStandardFiles("1");
    testing::TempDir home;
    const fs::path base = home.path() / "voxline-rescue";
    fs::create_directories(base / "20240131-142501");
    h.session.rescueDir = base;
    bool there = true;
    h.probe([&] { there = fs::exists(base); }).type("<f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_FALSE(there);
}

}  // namespace
}  // namespace voxline
