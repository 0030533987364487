// SPDX-License-Identifier: GPL-3.0-or-later
// Faults at the file boundary, made by a layer between the save and the system calls: the
// order in which a save writes, flushes and renames, and each of those calls failing. Also
// saves killed at random moments, again and again. After each, the file on disk is the old one
// or the new one, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/vocabulary_files.hpp"
#include "platform/errors.hpp"
#include "platform/line_file.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::put;

// What a descriptor is open on, as the system names it.
std::string openedName(int fd) {
    std::error_code ec;
    return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

// Notes every call with the name of what it acts on, and fails the chosen one.
class FaultyFiles : public FileOperations {
  public:
    enum class Call { Write, FileFsync, Rename, FolderFsync };
    struct Fault {
        Call call;
        int nth = 1;                // the first call of that kind is 1
        int error = 0;              // errno of the failure; 0: none
        bool halfway = false;       // a write that takes half its bytes first, then fails
        bool takesNothing = false;  // a write that returns 0 as a full device may
    };
    explicit FaultyFiles(Fault f = {Call::Write, 0, 0, false, false}) : fault_(f) {}

    long write(int fd, const char* data, std::size_t size) override {
        log.push_back("write " + fs::path(openedName(fd)).filename().string());
        if (fault_.halfway && fault_.call == Call::Write && writes_ == 0) {
            ++writes_;
            return FileOperations::write(fd, data, size / 2);
        }
        if (fault_.takesNothing && fault_.call == Call::Write) return 0;
        if (failsNow(Call::Write, ++writes_)) return -1;
        return FileOperations::write(fd, data, size);
    }
    int fsync(int fd) override {
        struct stat st {};
        ::fstat(fd, &st);
        const bool folder = S_ISDIR(st.st_mode);
        log.push_back(std::string(folder ? "fsync folder " : "fsync ") +
                      fs::path(openedName(fd)).filename().string());
        if (failsNow(folder ? Call::FolderFsync : Call::FileFsync,
                     folder ? ++folderSyncs_ : ++fileSyncs_))
            return -1;
        return FileOperations::fsync(fd);
    }
    int rename(const char* from, const char* to) override {
        log.push_back("rename " + fs::path(from).filename().string() + " " +
                      fs::path(to).filename().string());
        if (failsNow(Call::Rename, ++renames_)) return -1;
        return FileOperations::rename(from, to);
    }

    std::vector<std::string> log;

  private:
    bool failsNow(Call c, int count) {
        if (fault_.error == 0 || c != fault_.call || count != fault_.nth) return false;
        errno = fault_.error;
        return true;
    }
    Fault fault_;
    int writes_ = 0, fileSyncs_ = 0, folderSyncs_ = 0, renames_ = 0;
};

class FileFaultsTest : public ::testing::Test {
  protected:
    testing::TempDir tmp;
    fs::path dir = tmp.path();
};

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileFaultsTest, ASaveWritesTheTemporaryFlushesItRenamesItAndFlushesTheFolder) {
    put(dir / "Word.dic", "old\r\n");
    FaultyFiles files;
    writeLineFile(dir / "Word.dic", {"WINE", "wyne"}, files);
    ASSERT_EQ(files.log.size(), 4u);
    const std::string temporary = files.log[0].substr(6);
    EXPECT_EQ(temporary.rfind(".Word.dic.voxline-tmp-", 0), 0u) << temporary;
    EXPECT_EQ(files.log, (std::vector<std::string>{"write " + temporary, "fsync " + temporary,
                                                   "rename " + temporary + " Word.dic",
                                                   "fsync folder " + dir.filename().string()}));
    EXPECT_EQ(bytesOf(dir / "Word.dic"), "WINE\r\nwyne\r\n");
}

// A write interrupted by a signal before it wrote anything (EINTR) is made again: the save goes
// on and the file is whole, through each of the ways a file is written.
TEST_F(FileFaultsTest, AWriteInterruptedByASignalIsMadeAgain) {
    using Call = FaultyFiles::Call;
    const std::vector<std::string> lines = {"WINE", "wyne"};
    const std::string bytes = "WINE\r\nwyne\r\n";
    const std::function<void(FileOperations&)> writers[] = {
        [&](FileOperations& f) { writeLineFile(dir / "Word.dic", lines, f); },
        [&](FileOperations& f) { writeFileBytes(dir / "Word.dic", bytes, f); },
        [&](FileOperations& f) {
            writeLines(
                dir / "Word.dic", lines.size(),
                [&](std::size_t i) -> std::string_view { return lines[i]; }, f);
        },
    };
    for (const auto& write : writers) {
        put(dir / "Word.dic", "old\r\n");
        FaultyFiles files({Call::Write, 1, EINTR});
        EXPECT_NO_THROW(write(files));
        EXPECT_EQ(bytesOf(dir / "Word.dic"), bytes);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"Word.dic"});
    }
}

TEST_F(FileFaultsTest, EachFailingCallLeavesTheOldFileWholeAndNoTemporary) {
    using Call = FaultyFiles::Call;
    struct Case {
        const char* name;
        FaultyFiles::Fault fault;
        const char* reason;  // "" when the save still counts as done
    };
    const Case cases[] = {
        {"no space for the first write", {Call::Write, 1, ENOSPC}, "No space left on device"},
        {"a write that stops halfway", {Call::Write, 2, EIO, true}, "Input/output error"},
        {"a write that takes nothing", {Call::Write, 1, 0, false, true}, "No space left on device"},
        {"the flush of the file", {Call::FileFsync, 1, EIO}, "Input/output error"},
        {"the rename", {Call::Rename, 1, EXDEV}, "Invalid cross-device link"},
        // The new file is in place by then; a folder that refuses fsync has not lost it.
        {"the flush of the folder", {Call::FolderFsync, 1, EINVAL}, ""},
    };
    // Large enough to take more than one write once the first is cut short.
    MacroList macros;
    for (int i = 0; i < 900; ++i)
        macros.push_back({"K" + std::to_string(i), "phrase " + std::to_string(i), "spoken"});
    testing::TempDir expectedDir;
    saveMacroFile(expectedDir.path() / "Macro.Lst", macros);
    const std::string newBytes = bytesOf(expectedDir.path() / "Macro.Lst");
    const std::string oldBytes = "T\r\nthe\r\nthe\r\n";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(dir / "Macro.Lst", oldBytes);
        FaultyFiles files(c.fault);
        try {
            std::vector<std::string> lines;
            for (const Macro& m : macros)
                lines.insert(lines.end(), {m.macroKey, m.phrase, m.spokenForm});
            writeLineFile(dir / "Macro.Lst", lines, files);
            EXPECT_STREQ(c.reason, "") << "the save did not fail";
            EXPECT_EQ(bytesOf(dir / "Macro.Lst"), newBytes);
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.reason, c.reason);
            EXPECT_EQ(e.path, (dir / "Macro.Lst").string());
            EXPECT_EQ(bytesOf(dir / "Macro.Lst"), oldBytes);
        }
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"Macro.Lst"});
        LoadReport report;
        EXPECT_NO_THROW(loadMacroFile(dir / "Macro.Lst", report));
        EXPECT_TRUE(report.problems.empty());
    }
}

// A writer that saves the two versions in turn, saying on the pipe before each save, is killed
// with SIGKILL at a random point of a save. Each time the file is one version or the other,
// whole, and the clean-up of the next start removes what the killed save left.
TEST_F(FileFaultsTest, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFileWhole) {
    ExceptionList a, b;
    for (int i = 0; i < 3000; ++i) {
        a.push_back({"A" + std::to_string(i), "first version"});
        b.push_back({"B" + std::to_string(i), "second version, a little longer"});
    }
    testing::TempDir versions;
    saveWordFile(versions.path() / "a", a);
    saveWordFile(versions.path() / "b", b);
    const std::string bytesA = bytesOf(versions.path() / "a");
    const std::string bytesB = bytesOf(versions.path() / "b");
    const fs::path target = dir / "Word.dic";
    saveWordFile(target, a);

    std::mt19937 gen(42);
    int sawA = 0, sawB = 0;
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(ready[0]);
            for (int n = 0;; ++n) {
                if (::write(ready[1], "s", 1) != 1) ::_exit(1);
                saveWordFile(target, n % 2 == 0 ? b : a);
            }
        }
        ::close(ready[1]);
        // Waits for the start of the k-th save, then lets it run a random while.
        const int k = 1 + static_cast<int>(gen() % 3);
        char c;
        for (int i = 0; i < k; ++i) ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::usleep(gen() % 3000);
        ::kill(writer, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ::close(ready[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string onDisk = bytesOf(target);
        ASSERT_TRUE(onDisk == bytesA || onDisk == bytesB)
            << "round " << round << ": " << onDisk.size() << " bytes";
        (onDisk == bytesA ? sawA : sawB)++;
        removeStaleTemporaries(dir);
        ASSERT_EQ(namesIn(dir), std::vector<std::string>{"Word.dic"}) << "round " << round;
    }
    // Both versions came up, so the kills did land at different points of the saves.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
}

}  // namespace
}  // namespace voxline
