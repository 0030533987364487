// SPDX-License-Identifier: GPL-3.0-or-later
// Line files on a real file system: line ends, odd bytes, atomic replacement and failed writes.
#include "platform/line_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include "core/settings.hpp"
#include "core/vocabulary_files.hpp"
#include "platform/errors.hpp"
#include "platform/stop_request.hpp"
#include "support/scratch_mount.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using testing::bytesOf;
using testing::put;

// A directory iterator yields entries in no fixed order, so the names are sorted to make lists
// comparable with ==. Hidden files are listed too, which is how the tests notice a temporary file
// that was left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Random bytes, rich in NUL and line ends so that every split case comes up.
std::string randomBytes(unsigned seed, std::size_t size) {
    // The standard fixes the sequence of this generator, so a seed yields the same bytes on each
    // run and a failing seed can be replayed.
    std::mt19937 gen(seed);
    const char favourites[] = {'\0', '\r', '\n', '\x1a', ' ', ','};
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        // One draw serves three choices: the low two bits decide whether a favourite is taken, the
        // bits from 8 up pick which one, and bits 16 to 23 are the byte otherwise. For example
        // 0x200 is divisible by 4 and 2 % 6 picks the LF, while 0x410001 is not and gives 0x41, an
        // 'A'.
        unsigned r = gen();
        bytes += (r % 4 == 0) ? favourites[(r >> 8) % sizeof favourites] : char(r >> 16);
    }
    return bytes;
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another one.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = tmp.path(); }
    // The overloads with an error code report a file system error in ec instead of throwing, so a
    // failed clean-up does not fail the test. remove_all deletes a symbolic link itself and leaves
    // alone what it points to.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    testing::TempDir tmp;
    fs::path dir;
};

using LineFileTest = FilesTest;

TEST_F(LineFileTest, EveryLineEndEndsALineAndEveryOtherByteIsKept) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A CR ends a line at once and an LF directly after it belongs to the same end. So CR LF is
    // one end, LF CR is two, and CR CR LF is two: the first CR alone, then the pair. The s suffix
    // on the odd bytes keeps what follows the NUL, where a plain literal would be cut.
    const Case cases[] = {
        {"empty file", "", {}},
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"LF alone", "ab\ncd\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"no final line end", "ab\r\ncd", {"ab", "cd"}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"LF then CR is two ends", "\n\r", {"", ""}},
        {"CR then CR LF", "\r\r\n", {"", ""}},
        {"odd bytes", "x\0y\x1a\xff\x80 ,\"\r\n"s, {"x\0y\x1a\xff\x80 ,\""s}},
        {"DOS end-of-file mark", "ab\r\n\x1a", {"ab", "\x1a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(dir / "f", c.bytes);
        EXPECT_EQ(readLineFile(dir / "f"), c.lines);
    }
}

// The expected result is worked out from the bytes by a second, simpler route: which bytes must
// survive, and how many lines there must be. Neither check would do alone, since joined lines do
// not show where they were split.
TEST_F(LineFileTest, RandomBytesLoseNothingButLineEnds) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        const std::string bytes = randomBytes(seed, 5000);
        put(dir / "f", bytes);
        const std::vector<std::string> lines = readLineFile(dir / "f");

        std::string kept, joined;
        std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(kept),
                     [](char c) { return c != '\r' && c != '\n'; });
        for (const std::string& l : lines) joined += l;
        EXPECT_EQ(joined, kept);
        // Counts a CR wherever it stands, but an LF only when no CR comes right before it. The
        // bytes CR LF CR therefore count as two ends, and an LF at index 0 counts because nothing
        // precedes it.
        std::size_t ends = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' || (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))) ++ends;
        }
        // Bytes after the last line end form one more line, while a file that closes with a line
        // end has no extra empty line after it. back() is valid here because the string holds 5000
        // bytes.
        const bool lastLineOpen = bytes.back() != '\r' && bytes.back() != '\n';
        EXPECT_EQ(lines.size(), ends + (lastLineOpen ? 1 : 0));

        // The round trip is compared by lines and not by bytes, because the writer turns each line
        // end into CR LF and also closes a last line that was open.
        writeLineFile(dir / "g", lines);
        EXPECT_EQ(readLineFile(dir / "g"), lines);
    }
}

TEST_F(LineFileTest, LongLinesSurvive) {
    const std::vector<std::string> lines = {std::string(100000, 'a'), "",
                                            std::string(250000, '\xdb')};
    writeLineFile(dir / "f", lines);
    // The three lines hold 100000, 0 and 250000 bytes, and each adds a CR and an LF, which makes
    // 350006.
    EXPECT_EQ(fs::file_size(dir / "f"), 350000u + 3 * 2);
    EXPECT_EQ(readLineFile(dir / "f"), lines);
}

TEST_F(LineFileTest, WritingEndsEveryLineWithCrLf) {
    struct Case {
        std::vector<std::string> lines;
        std::string bytes;
    };
    // No lines give an empty file, while one empty line gives a lone CR LF. The two must stay
    // distinct, or an empty line would vanish when the file is read back.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\r\n"},
        {{"WINE", "wyne"}, "WINE\r\nwyne\r\n"},
        {{"\0a"s, " ,\"q\""}, "\0a\r\n ,\"q\"\r\n"s},
    };
    for (const Case& c : cases) {
        writeLineFile(dir / "f", c.lines);
        EXPECT_EQ(bytesOf(dir / "f"), c.bytes);
    }
}

TEST_F(LineFileTest, ReplacingKeepsModeLinkAndLeavesNoTemporaryFile) {
    // umask can only be read by setting it, so a dummy value goes in and the real one is put back
    // at once. The mask belongs to the whole process and would otherwise alter the files made
    // later.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    writeLineFile(dir / "new", {"a"});
    // A new file gets 0644 less the bits of the mask: 0644 with a mask of 022, 0600 with a mask of
    // 077.
    EXPECT_EQ(fs::status(dir / "new").permissions(), static_cast<fs::perms>(0644 & ~mask));

    put(dir / "old", "old\r\n");
    // A mode that differs from the one a new file gets shows whether replacing the content carries
    // the old mode over.
    ASSERT_EQ(::chmod((dir / "old").c_str(), 0600), 0);
    writeLineFile(dir / "old", {"b"});
    EXPECT_EQ(bytesOf(dir / "old"), "b\r\n");
    EXPECT_EQ(fs::status(dir / "old").permissions(), static_cast<fs::perms>(0600));

    // The link text is relative, so it resolves against the folder that holds the link and points
    // to dir/old. Writing to the link must change that file and keep the link a link.
    fs::create_symlink("old", dir / "link");
    writeLineFile(dir / "link", {"c"});
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(bytesOf(dir / "old"), "c\r\n");

    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"link", "new", "old"}));
}

// Each try block catches one exact type so that its fields can be checked. An exception of another
// type leaves the test body, and GoogleTest reports that as a failure as well.
TEST_F(LineFileTest, ReadFailuresAreTyped) {
    fs::create_directory(dir / "sub");
    try {
        readLineFile(dir / "missing");
        ADD_FAILURE() << "no error for a missing file";
    } catch (const FileNotFound& e) {
        EXPECT_EQ(e.path, (dir / "missing").string());
    }
    try {
        readLineFile(dir / "sub");
        ADD_FAILURE() << "no error for a directory";
    } catch (const NotAFile& e) {
        EXPECT_EQ(e.path, (dir / "sub").string());
        EXPECT_EQ(e.reason, "it is a folder, not a file");
    }
    try {
        // This file opens without trouble and is no folder, so the error comes from the read
        // itself and not from an earlier check.
        readLineFile("/proc/self/mem");  // its first page is not mapped
        ADD_FAILURE() << "no error for an unreadable device";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.reason, "Input/output error");
    }
}

TEST_F(LineFileTest, FileWithoutReadPermissionIsAReadError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files without read permission";
    put(dir / "locked", "x\r\n");
    ASSERT_EQ(::chmod((dir / "locked").c_str(), 0), 0);
    try {
        readLineFile(dir / "locked");
        ADD_FAILURE() << "no error for an unreadable file";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.reason, "Permission denied");
    }
}

TEST_F(LineFileTest, LineEndInsideALineIsRefusedBeforeTheFileIsTouched) {
    put(dir / "f", "old\r\n");
    // The first line is valid and the second is not, so a writer that checked lines while writing
    // them would already have begun. A CR kept inside "a\rb" would come back as two lines, "a" and
    // "b".
    EXPECT_THROW(writeLineFile(dir / "f", {"ok", "a\rb"}), FileWriteError);
    EXPECT_THROW(writeLineFile(dir / "f", {"a\nb"}), FileWriteError);
    EXPECT_EQ(bytesOf(dir / "f"), "old\r\n");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"f"});
}

TEST_F(LineFileTest, BackupCopyIsMadeOnceAndNeverReplacesAnOlderOne) {
    // The file itself is never created in this test: the copy is made from the bytes passed in,
    // and the path only supplies the folder and the name.
    const fs::path file = dir / "Voxline.cfg";
    const std::string first = "damaged\n\0"s, second = "damaged again\r";
    EXPECT_EQ(keepBackupCopy(file, first), "The file as it was is kept as Voxline.cfg.bak.");
    // The same bytes again lead to the same name and no second copy. Different bytes move on to
    // the next free name, .bak2, and leave the first copy as it was.
    EXPECT_EQ(keepBackupCopy(file, first), "The file as it was is kept as Voxline.cfg.bak.");
    EXPECT_EQ(keepBackupCopy(file, second), "The file as it was is kept as Voxline.cfg.bak2.");
    EXPECT_EQ(bytesOf(dir / "Voxline.cfg.bak"), first);
    EXPECT_EQ(bytesOf(dir / "Voxline.cfg.bak2"), second);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"Voxline.cfg.bak", "Voxline.cfg.bak2"}));

    // No file can be created in this folder of /proc, so the copy fails. The failure comes back as
    // a sentence for the user and not as an exception; the reason after the colon is left open by
    // comparing the start only.
    const std::string refused = keepBackupCopy("/proc/self/Voxline.cfg", first);
    EXPECT_EQ(refused.rfind("The file as it was could not be kept as Voxline.cfg.bak: ", 0), 0u)
        << refused;
}

using testing::FileSizeLimit;

// The values index the names in failureName, so a new one needs its place in that array, a case in
// the switch of the test and an entry in the instantiation.
enum class Failure {
    FullDisk,
    FullDevice,
    ReadOnlyMount,
    ReadOnlyDirectory,
    NoFilesAllowedHere,
    TargetIsADirectory,
    LinkToAnotherUsersFile
};

class FileWriterFailureTest : public FilesTest, public ::testing::WithParamInterface<Failure> {};

// Every writer of the program's files, each writing more than a few bytes.
const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>>& writers() {
    // The table is built on the first call and then shared. Wrapping each writer in a function
    // that takes just a path lets the failure test run them all in one loop, with the name for the
    // trace.
    static const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> all = {
        {"writeLineFile",
         [](const fs::path& p) {
             writeLineFile(p, {"new", "content"});
         }},
        {"writeSettings", [](const fs::path& p) { writeSettings(p, Settings{}); }},
        {"writeDefaultSettings", [](const fs::path& p) { writeDefaultSettings(p); }},
        {"saveWordFile",
         [](const fs::path& p) {
             saveWordFile(p, {{"WINE", "wyne"}});
         }},
        {"saveMacroFile",
         [](const fs::path& p) {
             saveMacroFile(p, {{"T", "the", "the"}});
         }},
        {"writeDefaultWordFile", [](const fs::path& p) { writeDefaultWordFile(p); }},
        {"writeDefaultMacroFile", [](const fs::path& p) { writeDefaultMacroFile(p); }},
    };
    return all;
}

TEST_P(FileWriterFailureTest, OldFileStaysWholeAndTheErrorNamesFileAndReason) {
    // The embedded NUL and the lone LF at the end would be lost or changed if the old file were
    // rewritten from its lines, so the comparison covers raw bytes.
    const std::string oldBytes = "old\0content\r\nkept\n"s;
    fs::path target = dir / "files" / "Voxline.cfg";
    std::string reason;
    fs::create_directory(dir / "files");
    // The mount is held for the whole test body and goes out of scope before TearDown removes the
    // folder.
    std::unique_ptr<testing::ScratchMount> mount;
    // The mount must be in place before the old file is put down. Mounted afterwards, it would
    // hide that file, and the test would no longer watch the one the writers aim at.
    if (GetParam() == Failure::FullDevice || GetParam() == Failure::ReadOnlyMount) {
        std::string why;
        mount = testing::ScratchMount::make(dir / "files", 64, why);
        if (!mount) GTEST_SKIP() << why;
    }
    put(target, oldBytes);
    switch (GetParam()) {
        // Nothing is prepared here except the expected text: the size limit is set around each
        // single write further down, so that it does not hit the test's own files.
        case Failure::FullDisk:
            reason = "File too large";
            break;
        case Failure::FullDevice:
            // The device is filled only after the old file is on it, since that file would not fit
            // any more.
            mount->fill();
            reason = "No space left on device";
            break;
        case Failure::ReadOnlyMount:
            // Read-only for root as well, unlike the permissions of a folder.
            mount->setReadOnly(true);
            reason = "Read-only file system";
            break;
        case Failure::ReadOnlyDirectory:
            if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
            ASSERT_EQ(::chmod((dir / "files").c_str(), 0555), 0);
            reason = "Permission denied";
            break;
        case Failure::NoFilesAllowedHere:
            // Not even root may create a file here; the process's name file stands for the old one.
            target = "/proc/self/comm";
            reason = "No such file or directory";
            break;
        case Failure::TargetIsADirectory:
            // The target becomes a folder with a file inside, and that inner file later shows
            // whether a failed write harmed its content.
            fs::remove(target);
            fs::create_directory(target);
            put(target / "inside", oldBytes);
            reason = "Is a directory";
            break;
        case Failure::LinkToAnotherUsersFile: {
            if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user";
            const fs::path theirs = dir / "other" / "passwd";
            fs::create_directory(dir / "other");
            put(theirs, oldBytes);
            // A group of -1 tells chown to leave the group as it is, so only the owner changes.
            ASSERT_EQ(::chown(theirs.c_str(), 65534, static_cast<gid_t>(-1)), 0);
            fs::remove(target);
            fs::create_symlink(theirs, target);
            reason = "it is a link to " + theirs.string() +
                     ", which belongs to another user; it is not written through";
            break;
        }
    }
    // The content is read from the target and not taken from oldBytes, because /proc/self/comm
    // holds the name of the process instead of what was put down.
    const std::string before =
        GetParam() == Failure::TargetIsADirectory ? bytesOf(target / "inside") : bytesOf(target);
    // The folder that holds the target keeps exactly its names: no temporary file is left.
    const std::vector<std::string> namesBefore = namesIn(target.parent_path());
    // The target is prepared once for all writers. This works because each of them must leave it
    // unchanged, so the next one starts from the same state.
    for (const auto& [name, write] : writers()) {
        SCOPED_TRACE(name);
        try {
            if (GetParam() == Failure::FullDisk) {
                // The limit object lives only in this block. When the writer throws, unwinding
                // destroys it before the catch block runs, so the checks and their messages are
                // not written under the limit.
                FileSizeLimit limit(4);
                write(target);
            } else {
                write(target);
            }
            ADD_FAILURE() << "the write did not fail";
        } catch (const FileWriteError& e) {
            EXPECT_EQ(e.path, target.string());
            EXPECT_EQ(e.reason, reason);
            EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos);
        }
        if (GetParam() == Failure::TargetIsADirectory) {
            EXPECT_EQ(bytesOf(target / "inside"), before);
        } else {
            EXPECT_EQ(bytesOf(target), before);
        }
        EXPECT_EQ(namesIn(target.parent_path()), namesBefore);
    }
}

std::string failureName(const ::testing::TestParamInfo<Failure>& info) {
    // The order must match the enum, since the value is the index. GoogleTest builds test names
    // from these strings and accepts only letters, digits and underscores, each name once.
    static const char* const names[] = {
        "FullDisk",           "FullDevice",         "ReadOnlyMount",         "ReadOnlyDirectory",
        "NoFilesAllowedHere", "TargetIsADirectory", "LinkToAnotherUsersFile"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Failures, FileWriterFailureTest,
                         ::testing::Values(Failure::FullDisk, Failure::FullDevice,
                                           Failure::ReadOnlyMount, Failure::ReadOnlyDirectory,
                                           Failure::NoFilesAllowedHere, Failure::TargetIsADirectory,
                                           Failure::LinkToAnotherUsersFile),
                         failureName);

}  // namespace
}  // namespace voxline

namespace voxline {
namespace {

namespace fs = std::filesystem;
using testing::bytesOf;
using testing::put;

// A symbolic link at name to target, owned by the given user (the link itself, not its file).
void linkOwnedBy(const fs::path& target, const fs::path& name, uid_t owner) {
    fs::create_symlink(target, name);
    // lchown changes the link itself, where chown would follow it and change the owner of the
    // target.
    ASSERT_EQ(::lchown(name.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// The tests that use this run as root, user 0, so it only has to be an id other than 0.
constexpr uid_t otherUser = 65534;

// The test runs as root, so "the user" of the cases is user 0. Both owners must match: a foreign
// link to an own file is refused just like an own link to a foreign file.
TEST_F(LineFileTest, ALinkIsFollowedOnlyWhenItAndItsFileBelongToTheUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make files and links of another user";
    const std::string theirs = "root:x:0:0\nuser:x:1:1\n";
    struct Case {
        const char* name;
        uid_t linkOwner, fileOwner;
        bool followed;
    };
    const Case cases[] = {
        {"the user's link to the user's file", 0, 0, true},
        {"the user's link to another user's file", 0, otherUser, false},
        {"another user's link to the user's file", otherUser, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir / "elsewhere" / c.name;
        fs::create_directories(target.parent_path());
        put(target, theirs);
        ASSERT_EQ(::chown(target.c_str(), c.fileOwner, static_cast<gid_t>(-1)), 0);
        const fs::path link = dir / "Macro.Lst";
        // Removes the link of the previous round and not its target; in the first round there is
        // nothing to remove, which is no error.
        fs::remove(link);
        linkOwnedBy(target, link, c.linkOwner);
        // The inode is noted because a file replaced by a new one with equal bytes would pass a
        // check of the content alone.
        struct stat before {};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        if (c.followed) {
            EXPECT_EQ(readLineFile(link), (std::vector<std::string>{"root:x:0:0", "user:x:1:1"}));
            writeLineFile(link, {"T", "the", "the"});
            EXPECT_EQ(bytesOf(target), "T\r\nthe\r\nthe\r\n");
        } else {
            try {
                readLineFile(link);
                ADD_FAILURE() << "read through the link";
            } catch (const ForeignLink& e) {
                EXPECT_EQ(e.path, link.string());
                EXPECT_NE(e.reason.find("belongs to another user"), std::string::npos) << e.reason;
            }
            try {
                writeLineFile(link, {"T", "the", "the"});
                ADD_FAILURE() << "written through the link";
            } catch (const FileWriteError& e) {
                EXPECT_NE(e.reason.find("belongs to another user"), std::string::npos) << e.reason;
            }
            EXPECT_EQ(bytesOf(target), theirs);
            struct stat after {};
            ASSERT_EQ(::stat(target.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, c.fileOwner);
        }
        EXPECT_TRUE(fs::is_symlink(link));
        // The pointer difference is the index of the case. Each round adds one target to the
        // folder, so it must hold 1, 2 and then 3 names; a temporary file left beside a target
        // would raise the count.
        EXPECT_EQ(namesIn(target.parent_path()).size(), static_cast<std::size_t>(&c - cases + 1));
    }
}

TEST_F(LineFileTest, AFileBeyondTheBoundIsNotReadAndCanBeMovedAsideWhole) {
    testing::putSized(dir / "big", maxFileBytes + 1);
    try {
        readFileBytes(dir / "big");
        ADD_FAILURE() << "a file beyond the bound was read";
    } catch (const FileTooLarge& e) {
        EXPECT_EQ(e.reason,
                  "it holds 16777217 bytes, more than the 16777216 bytes the program reads");
    }
    // A device without a size is stopped at the bound too.
    EXPECT_THROW(readFileBytes("/dev/zero"), FileTooLarge);
    // A file of exactly the bound is still read in full, so the limit is inclusive and the refusal
    // starts at one byte more.
    testing::putSized(dir / "full", maxFileBytes);
    EXPECT_EQ(readFileBytes(dir / "full").size(), maxFileBytes);

    put(dir / "big.bak", "an older copy");
    // The name .bak is taken by an older copy, so the file goes to .bak2. It is moved without
    // being read into memory here, which matters for a file that is too large to read.
    EXPECT_EQ(moveAside(dir / "big"), dir / "big.bak2");
    EXPECT_EQ(fs::file_size(dir / "big.bak2"), maxFileBytes + 1);
    EXPECT_EQ(bytesOf(dir / "big.bak"), "an older copy");
    EXPECT_FALSE(fs::exists(dir / "big"));
    // The file has gone after the first move, so a second one has nothing to move and must say so
    // with an error.
    EXPECT_THROW(moveAside(dir / "big"), FileWriteError);
}

// A file that ends exactly at the bound of 16 MiB (16,777,216 bytes) is read to its end by the
// line reader, in short lines and in lines longer than its window; one byte more is refused.
TEST_F(LineFileTest, TheLineReaderReadsAFileOfExactlyTheBoundAndRefusesOneByteMore) {
    const std::size_t bound = 16u * 1024 * 1024;
    const std::string shortLine = "abcdef\r\n";  // 8 bytes: 2^21 of them fill it
    // A quarter of the bound is 4194304 bytes: 4194302 letters and the CR LF.
    const std::string longLine = std::string(bound / 4 - 2, 'L') + "\r\n";  // 4 fill it
    struct Case {
        const char* name;
        const std::string& line;
        std::size_t lines;
    };
    for (const Case& k :
         {Case{"short lines", shortLine, bound / 8}, Case{"long lines", longLine, 4}}) {
        SCOPED_TRACE(k.name);
        std::string bytes;
        bytes.reserve(bound + 1);
        while (bytes.size() < bound) bytes += k.line;
        // Both line lengths divide the bound evenly, so the filling loop stops exactly on it.
        // Another length would overshoot and the sizes below would no longer test the edge.
        ASSERT_EQ(bytes.size(), bound);
        const std::string body = k.line.substr(0, k.line.size() - 2);
        for (std::size_t size : {bound - 1, bound}) {
            SCOPED_TRACE(size);
            put(dir / "f", bytes.substr(0, size));  // one less ends in a lone CR, still a line end
            // Counting the lines and the wrong ones avoids storing two million strings, or
            // printing a message for each that differs.
            std::size_t count = 0, wrong = 0;
            readLines(dir / "f", [&](std::string&& line) {
                ++count;
                if (line != body) ++wrong;
            });
            EXPECT_EQ(count, k.lines);
            EXPECT_EQ(wrong, 0u);
        }
        put(dir / "f", bytes + "x");
        EXPECT_THROW(readLines(dir / "f", [](std::string&&) {}), FileTooLarge);
    }
}

// The file is read through a window of 64 kB: line ends on its edge, a CR LF split by it, and
// lines longer than it come out as the lines that were written.
TEST_F(LineFileTest, LinesReadOneByOneAreTheLinesOfTheFileAcrossEveryPieceItIsReadIn) {
    const std::size_t window = 65536;
    // The first string is one byte shorter than the window, so the byte after it is the last one
    // in the window, at index 65535. An LF that follows a CR there is the first byte of the next
    // piece. The second string, 196615 bytes long, spans more than three windows.
    const std::string a(window - 1, 'a'), b(3 * window + 7, 'b'), c(window, 'c');
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF split by the edge", a + "\r\n" + "x\r\n", {a, "x"}},
        {"CR at the edge, then a line", a + "\r" + "y", {a, "y"}},
        {"a line longer than the window", "s\n" + b + "\r\n" + "t", {"s", b, "t"}},
        {"a line that fills the window, no end", c, {c}},
        {"empty lines on both sides of the edge", a + "\n\n\r\r\n", {a, "", "", ""}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        put(dir / "f", k.bytes);
        std::vector<std::string> got;
        readLines(dir / "f", [&](std::string&& line) { got.push_back(std::move(line)); });
        // The sizes are compared with a message, but the lines only as true or false, because a
        // failed EXPECT_EQ would print strings of many thousand bytes.
        EXPECT_EQ(got.size(), k.lines.size());
        EXPECT_TRUE(got == k.lines);
    }
}

TEST_F(LineFileTest, AStopRequestIsAnsweredDuringEveryLoad) {
    // The number of lines is a multiple of 6, so it splits evenly into pairs and into triples.
    // With a limit of 10 it would be 18 lines: 9 pairs or 6 triples, neither above the limit.
    std::string lines;
    // As many records as a load accepts: whole words and whole macros.
    for (std::size_t i = 0; i < maxRecordsRead / 3 * 6; ++i) lines += "x\r\n";
    put(dir / "f", lines);
    const std::vector<std::pair<const char*, std::function<void()>>> loads = {
        {"readLineFile", [&] { readLineFile(dir / "f"); }},
        {"splitLines", [&] { splitLines(lines); }},
        {"readSettings",
         [&] {
             SettingsReport r;
             readSettings(dir / "f", r);
         }},
        {"loadWordFile",
         [&] {
             LoadReport r;
             loadWordFile(dir / "f", r);
         }},
        {"loadMacroFile",
         [&] {
             LoadReport r;
             loadMacroFile(dir / "f", r);
         }},
    };
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        // The request is noted directly, without sending a signal, and is already pending when the
        // load starts. The load must look for it while it works and throw.
        noteStopRequest(SIGTERM);
        try {
            load();
            ADD_FAILURE() << "the load did not answer the request";
        } catch (const TerminationRequested& e) {
            EXPECT_EQ(e.signal, SIGTERM);
        }
        // Without this the request would still be pending for the next load. The second run on the
        // same input must end normally, which proves that the exception came from the request and
        // not from the content.
        clearStopRequest();
        EXPECT_NO_THROW(load());
    }
}

// The name a writer in process pid gives its n-th temporary file for base.
std::string temporaryName(const std::string& base, pid_t pid, int n = 0) {
    // For base Word.dic, process 123 and the default counter this gives
    // .Word.dic.voxline-tmp-123-0. The clean-up tests depend on the leading dot, the process id
    // and the counter.
    return "." + base + ".voxline-tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

// A process that has ended and been reaped, so that its id names no one.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    // _exit ends the child without running exit handlers or flushing output buffers copied from
    // the parent, which would otherwise be printed twice.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

TEST_F(LineFileTest, AWriteKilledMidwayLeavesATemporaryThatTheCleanUpRemoves) {
    // The write runs in a child so that the signal ends that process and the test can look at what
    // it left behind.
    const pid_t writer = ::fork();
    if (writer == 0) {
        // The size limit's signal kills the writer in the middle of the write, as kill -9 would.
        rlimit small{4, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        // The two lines make 12 bytes, more than the 4 allowed, so the process should not get past
        // this call.
        writeLineFile(dir / "Word.dic", {"WINE", "wyne"});
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    // A child that finished the write would exit normally with 0, so this check also catches a
    // size limit that did not take effect.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> left = namesIn(dir);
    // The single name is the temporary file: Word.dic itself must not exist, since the write never
    // reached the point where it takes that name.
    ASSERT_EQ(left.size(), 1u);
    // The prefix stops before the counter, so the test does not depend on which number the writer
    // used.
    const std::string prefix = ".Word.dic.voxline-tmp-" + std::to_string(writer) + "-";
    EXPECT_EQ(left[0].rfind(prefix, 0), 0u) << left[0];
    // The child has been waited for, so its id no longer belongs to a process and the file counts
    // as stale. The call returns the names it removed.
    EXPECT_EQ(removeStaleTemporaries(dir), left);
    EXPECT_TRUE(namesIn(dir).empty());
}

TEST_F(LineFileTest, TheCleanUpTouchesOnlyTheProgramsOwnStaleTemporaries) {
    const pid_t gone = endedProcess();
    const std::string stale = temporaryName("Macro.Lst", gone, 3);
    // The positions matter: entries 0 to 5 are created as plain files below, while 6, 7 and 8
    // become a link, a folder and a locked file.
    const std::vector<std::string> kept = {
        temporaryName("Word.dic", ::getpid()),  // this process writes it
        temporaryName("Word.dic", 1),           // a live process's
        "Macro.Lst",
        ".Macro.Lst.tmp" + std::to_string(gone) + "-0",          // not the program's pattern
        temporaryName("x", gone).substr(1),                      // not hidden
        ".Macro.Lst.voxline-tmp-" + std::to_string(gone) + "-",  // no counter
        temporaryName("Link", gone),                             // a link, not a file
        temporaryName("Folder", gone),                           // a folder
        temporaryName("Locked", gone),  // held by a live writer that the id does not show
    };
    for (const std::string& n : {stale, kept[0], kept[1], kept[2], kept[3], kept[4], kept[5]})
        put(dir / n, "partial");
    fs::create_symlink("Macro.Lst", dir / kept[6]);
    fs::create_directory(dir / kept[7]);
    put(dir / kept[8], "partial");
    // A flock lock belongs to the open file and not to the process. A second open of the same file
    // conflicts with it even inside this process, so the test can play the live writer itself.
    const int fd = ::open((dir / kept[8]).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Files of another user are never touched.
    std::string foreign;
    // Only root can give a file away, so for other users this one check is left out while the rest
    // of the test still runs.
    if (::geteuid() == 0) {
        foreign = temporaryName("Foreign", gone);
        put(dir / foreign, "partial");
        ASSERT_EQ(::chown((dir / foreign).c_str(), 65534, static_cast<gid_t>(-1)), 0);
    }

    // The lock must still be held during this call; closing the descriptor first would release it
    // and make the file look stale.
    EXPECT_EQ(removeStaleTemporaries(dir), std::vector<std::string>{stale});
    ::close(fd);
    std::vector<std::string> expected = kept;
    if (!foreign.empty()) expected.push_back(foreign);
    // namesIn returns sorted names, so the expected list is sorted the same way after the foreign
    // file, if there is one, has been added.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected);
}

}  // namespace
}  // namespace voxline
