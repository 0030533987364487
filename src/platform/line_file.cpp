// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and atomic writing of the program's text files.
#include "platform/line_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "platform/errors.hpp"
#include "platform/stop_request.hpp"

namespace voxline {

namespace fs = std::filesystem;

namespace {

std::string osReason(int err) {
    return std::generic_category().message(err);
}

// A file descriptor that is closed when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Hands the descriptor over without closing it.
    void release() { fd_ = -1; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and returns 0 or the errno of close(2), which can report a failed write.
    int close() {
        int fd = fd_;
        fd_ = -1;
        return (fd >= 0 && ::close(fd) != 0) ? errno : 0;
    }

  private:
    int fd_;
};

// Writes every byte, going on after short writes and interrupted calls; returns 0 or errno.
int writeAll(FileOperations& ops, int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long n = ops.write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;  // no progress; do not loop for ever
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return 0;
}

// The mark in the name of every temporary file the program writes, followed by the writer's
// process id and a counter.
constexpr std::string_view temporaryMark = ".voxline-tmp-";

// Lines between two looks at a pending stop request while a large file is cut into lines.
constexpr std::size_t linesBetweenStopChecks = 1 << 16;

std::string sizeWords(std::uintmax_t bytes) {
    return std::to_string(bytes) + " bytes";
}

// Why a symbolic link at path must not be followed, or "" when it may be (or path is no link).
// A link is followed only when the link itself and the file it leads to belong to the user
// running the program: a link planted by someone else, or one that leads into another user's
// file, must not make the program read or rewrite that file.
std::string foreignLinkReason(const fs::path& path, const struct stat& link) {
    if (!S_ISLNK(link.st_mode)) return "";
    const uid_t me = ::geteuid();
    if (link.st_uid != me) return "it is a link that belongs to another user";
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && target.st_uid != me) {
        std::error_code ec;
        const fs::path resolved = fs::canonical(path, ec);
        return "it is a link to " + (ec ? std::string("a file") : resolved.string()) +
               ", which belongs to another user";
    }
    return "";
}

// Why what an open or a stat found is not taken as a file, or "" when it may be: a folder, a
// named pipe or a socket cannot hold lines, and reading one would stall or fail the start-up. A
// character device (such as /dev/null) is read as before.
std::string notAFileReason(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a named pipe (FIFO), not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    if (S_ISBLK(st.st_mode)) return "it is a block device, not a file";
    return "";
}

// The same for what stands at path, links followed; a missing file is not judged here.
std::string notAFileReason(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return errno == ELOOP ? "it is a link that leads round in a circle, never to a file" : "";
    return notAFileReason(st);
}

// Where a write to path goes: a symbolic link is written through, so that the link itself
// stays in place. Throws FileWriteError for a link that must not be followed, and for a named
// pipe, socket or device in the file's place, which a rename would silently replace.
fs::path writeTarget(const fs::path& path) {
    if (std::string why = notAFileReason(path); !why.empty()) {
        struct stat st {};
        // A folder refuses the rename by itself, with the system's own words.
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            throw FileWriteError(path.string(), why + "; it is not replaced");
    }
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
    if (std::string why = foreignLinkReason(path, link); !why.empty())
        throw FileWriteError(path.string(), why + "; it is not written through");
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// A name in the target's directory that no one else uses; created with O_EXCL.
int createTemporary(const fs::path& target, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    fs::path dir = target.parent_path();
    std::string base = target.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + base + std::string(temporaryMark) + std::to_string(::getpid()) +
                           "-" + std::to_string(counter.fetch_add(1));
        tmp = dir.empty() ? fs::path(name) : dir / name;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // The lock says that a live writer holds the file; the start-up's clean-up leaves it.
        if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself durable. Some file systems refuse fsync on a directory; by then the
// new file is already in place, so a failure here is not a failed write.
void syncDirectory(const fs::path& target, FileOperations& ops) {
    fs::path dir = target.parent_path();
    Descriptor d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ops.fsync(d.get());
}

}  // namespace

long FileOperations::write(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

int FileOperations::fsync(int fd) {
    return ::fsync(fd);
}

int FileOperations::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

FileOperations& realFileOperations() {
    static FileOperations real;
    return real;
}

namespace {
std::string tooLargeReason() {
    return "it holds more than the " + sizeWords(maxFileBytes) + " the program reads";
}

// Opens a file for reading after every check of readFileBytes; st is what was opened.
int openToRead(const fs::path& path, struct stat& st) {
    struct stat link {};
    const bool isLink = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    if (isLink) {
        if (std::string why = foreignLinkReason(path, link); !why.empty())
            throw ForeignLink(path.string(), why);
    }
    if (std::string why = notAFileReason(path); !why.empty()) throw NotAFile(path.string(), why);
    // O_NONBLOCK keeps a FIFO that appeared meanwhile from hanging the start-up.
    Descriptor d(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (d.get() < 0) {
        if (errno == ENOENT) throw FileNotFound(path.string());
        throw FileReadError(path.string(), osReason(errno));
    }
    if (::fstat(d.get(), &st) != 0) throw FileReadError(path.string(), osReason(errno));
    // The file opened is judged too, in case the link changed since it was looked at.
    if (isLink && st.st_uid != ::geteuid())
        throw ForeignLink(path.string(), "it is a link to a file that belongs to another user");
    if (std::string why = notAFileReason(st); !why.empty()) throw NotAFile(path.string(), why);
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxFileBytes) {
        throw FileTooLarge(path.string(),
                           "it holds " + sizeWords(static_cast<std::uintmax_t>(st.st_size)) +
                               ", more than the " + sizeWords(maxFileBytes) + " the program reads");
    }
    const int fd = d.get();
    d.release();
    return fd;
}

// Reads what is left of a descriptor, up to the bound.
std::string readRest(const fs::path& path, int fd, std::size_t expected) {
    std::string bytes;
    bytes.reserve(std::min<std::size_t>(expected, maxFileBytes));
    char buffer[65536];
    for (;;) {
        answerStopRequest();
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(path.string(), osReason(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A device or a file that grows while it is read has no size to look at first.
        if (bytes.size() > maxFileBytes) throw FileTooLarge(path.string(), tooLargeReason());
    }
    return bytes;
}

// The lines of a regular file, read through a window of 64 kB with pread. A line is cut out of
// the window, or, when it is longer than what the window holds, read straight into a string of
// its exact size: the lines are the only copy of the file that is ever held.
class WindowedLines {
  public:
    WindowedLines(const fs::path& path, int fd) : path_(path), fd_(fd) {}

    void forEach(const std::function<void(std::string&&)>& onLine) {
        std::uintmax_t at = 0;
        while (holds(at)) {
            std::uintmax_t end = at;
            bool ended = false;
            while (holds(end)) {
                const char* from = window_ + (end - windowAt_);
                const char* last = window_ + windowLength_;
                const char* hit =
                    std::find_if(from, last, [](char c) { return c == '\r' || c == '\n'; });
                end += static_cast<std::uintmax_t>(hit - from);
                if (hit != last) {
                    ended = true;
                    break;
                }
            }
            const char ender = ended ? window_[end - windowAt_] : '\0';
            std::string line = lineBetween(at, end);
            at = end + (ended ? 1 : 0);
            if (ender == '\r' && holds(at) && window_[at - windowAt_] == '\n') ++at;
            onLine(std::move(line));
        }
    }

  private:
    // Makes the window hold the byte at offset `at`; false at the end of the file.
    bool holds(std::uintmax_t at) {
        if (at >= windowAt_ && at < windowAt_ + windowLength_) return true;
        answerStopRequest();
        windowAt_ = at;
        windowLength_ = readAt(window_, sizeof window_, at, false);
        // A file that grew past the bound while it is read. The read comes first: a file that
        // ends exactly at the bound has no byte there and ends here like any other.
        if (windowAt_ + windowLength_ > maxFileBytes)
            throw FileTooLarge(path_.string(), tooLargeReason());
        return windowLength_ > 0;
    }

    std::string lineBetween(std::uintmax_t from, std::uintmax_t to) {
        const std::size_t length = static_cast<std::size_t>(to - from);
        if (from >= windowAt_ && to <= windowAt_ + windowLength_)
            return std::string(window_ + (from - windowAt_), length);
        std::string line(length, '\0');
        readAt(line.data(), length, from, true);
        return line;
    }

    // Reads up to size bytes at offset; with whole, exactly size bytes or an error.
    std::size_t readAt(char* into, std::size_t size, std::uintmax_t offset, bool whole) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n =
                ::pread(fd_, into + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw FileReadError(path_.string(), osReason(errno));
            }
            if (n == 0) {
                if (whole)
                    throw FileReadError(path_.string(), "it became shorter while it was read");
                break;
            }
            got += static_cast<std::size_t>(n);
            if (!whole) break;
        }
        return got;
    }

    const fs::path& path_;
    int fd_;
    char window_[65536];
    std::uintmax_t windowAt_ = 0;
    std::size_t windowLength_ = 0;
};
}  // namespace

std::string readFileBytes(const fs::path& path) {
    struct stat st {};
    Descriptor d(openToRead(path, st));
    return readRest(path, d.get(), S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0);
}

void readLines(const fs::path& path, const std::function<void(std::string&& line)>& onLine) {
    struct stat st {};
    Descriptor d(openToRead(path, st));
    if (S_ISREG(st.st_mode)) {
        auto lines = std::make_unique<WindowedLines>(path, d.get());
        lines->forEach(onLine);
        return;
    }
    // A device cannot be read at an offset; what it gives is small or refused as too large.
    for (std::string& line : splitLines(readRest(path, d.get(), 0))) onLine(std::move(line));
}

bool readHeadedLines(const fs::path& path, const std::string& header,
                     const std::function<bool(const std::string& line)>& takeLine) {
    struct Damaged {};
    bool headed = false;
    try {
        readLines(path, [&](std::string&& line) {
            if (!headed) {
                if (line != header) throw Damaged{};
                headed = true;
            } else if (!takeLine(line)) {
                throw Damaged{};
            }
        });
    } catch (const VoxlineError&) {
        return false;
    } catch (const Damaged&) {
        return false;
    }
    return headed;
}

std::vector<std::string> splitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0, i = 0;
    while (i < bytes.size()) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        if (lines.size() % linesBetweenStopChecks == 0) answerStopRequest();
        lines.emplace_back(bytes, start, i - start);
        i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < bytes.size()) lines.emplace_back(bytes, start, bytes.size() - start);
    return lines;
}

std::vector<std::string> readLineFile(const fs::path& path) {
    return splitLines(readFileBytes(path));
}

namespace {
// Replaces the file with what body writes into the new file's descriptor (0 or an errno),
// through a temporary file that is flushed and renamed over the old one.
void replaceFile(const fs::path& path, FileOperations& ops,
                 const std::function<int(int fd)>& body) {
    const fs::path target = writeTarget(path);
    struct stat old {};
    const bool hasOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    fs::path tmp;
    Descriptor d(createTemporary(target, tmp));
    if (d.get() < 0) throw FileWriteError(path.string(), osReason(errno));

    int err = 0;
    if (hasOld) {
        // The new file takes the old one's place, so it keeps its mode and, where allowed, owner.
        if (::fchown(d.get(), old.st_uid, old.st_gid) != 0) {
            // Only a privileged process may give a file away; the mode is what matters.
        }
        if (::fchmod(d.get(), old.st_mode & 07777) != 0) err = errno;
    }
    try {
        if (err == 0) err = body(d.get());
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    if (err == 0 && ops.fsync(d.get()) != 0) err = errno;
    int closeErr = d.close();
    if (err == 0) err = closeErr;
    if (err == 0 && ops.rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw FileWriteError(path.string(), osReason(err));
    }
    syncDirectory(target, ops);
}
}  // namespace

void writeFileBytes(const fs::path& path, const std::string& bytes, FileOperations& ops) {
    replaceFile(path, ops, [&](int fd) { return writeAll(ops, fd, bytes); });
}

void writeLines(const fs::path& path, std::size_t count,
                const std::function<std::string_view(std::size_t)>& lineAt, FileOperations& ops) {
    for (std::size_t i = 0; i < count; ++i) {
        // A line end inside a field would shift every record after it when read back.
        if (lineAt(i).find_first_of("\r\n") != std::string_view::npos) {
            throw FileWriteError(path.string(),
                                 "line " + std::to_string(i + 1) + " holds a line end");
        }
    }
    replaceFile(path, ops, [&](int fd) {
        // The lines go out through a buffer of 64 kB; a longer line goes out by itself.
        constexpr std::size_t bufferSize = 1 << 16;
        std::string buffer;
        buffer.reserve(bufferSize);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view line = lineAt(i);
            if (buffer.size() + line.size() + 2 > bufferSize) {
                if (int err = writeAll(ops, fd, buffer); err != 0) return err;
                buffer.clear();
            }
            if (line.size() + 2 > bufferSize) {
                if (int err = writeAll(ops, fd, line); err != 0) return err;
            } else {
                buffer += line;
            }
            buffer += "\r\n";
        }
        return writeAll(ops, fd, buffer);
    });
}

void writeLineFile(const fs::path& path, const std::vector<std::string>& lines,
                   FileOperations& ops) {
    writeLines(
        path, lines.size(), [&](std::size_t i) -> std::string_view { return lines[i]; }, ops);
}

namespace {
// The n-th name for a kept copy of path: "Voxline.cfg.bak", then "Voxline.cfg.bak2" and on.
fs::path backupName(const fs::path& path, int n) {
    fs::path copy = path;
    copy += (n == 1) ? std::string(".bak") : ".bak" + std::to_string(n);
    return copy;
}
constexpr int backupNames = 1000;

bool nameTaken(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 || errno != ENOENT;
}

// What a backup copy is made of, read at offsets: bytes in memory or a file on disk, so that a
// copy of a large file is made and compared piece by piece.
struct CopySource {
    std::uintmax_t size;
    std::function<void(char* into, std::size_t n, std::uintmax_t at)> read;  // exactly n bytes
};
constexpr std::size_t copyChunk = 1 << 15;

CopySource bytesSource(const std::string& bytes) {
    return {bytes.size(), [&bytes](char* into, std::size_t n, std::uintmax_t at) {
                std::memcpy(into, bytes.data() + at, n);
            }};
}

// True when the file at copy holds exactly what src holds.
bool copyHolds(const fs::path& copy, const CopySource& src) {
    struct stat st {};
    Descriptor d(openToRead(copy, st));
    if (!S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) != src.size) return false;
    std::string mine(copyChunk, '\0'), theirs(copyChunk, '\0');
    for (std::uintmax_t at = 0; at < src.size; at += copyChunk) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uintmax_t>(copyChunk, src.size - at));
        if (::pread(d.get(), theirs.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
            return false;
        src.read(mine.data(), n, at);
        if (std::memcmp(mine.data(), theirs.data(), n) != 0) return false;
    }
    return true;
}

void writeCopy(const fs::path& copy, const CopySource& src) {
    FileOperations& ops = realFileOperations();
    replaceFile(copy, ops, [&](int fd) {
        std::string chunk(copyChunk, '\0');
        for (std::uintmax_t at = 0; at < src.size; at += copyChunk) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uintmax_t>(copyChunk, src.size - at));
            src.read(chunk.data(), n, at);
            if (int err = writeAll(ops, fd, std::string_view(chunk.data(), n)); err != 0)
                return err;
        }
        return 0;
    });
}

// The first backup name that is free or already holds what src holds.
fs::path backupCopy(const fs::path& path, const CopySource& src) {
    for (int n = 1; n <= backupNames; ++n) {
        const fs::path copy = backupName(path, n);
        if (!nameTaken(copy)) {
            writeCopy(copy, src);
            return copy;
        }
        // The same damage seen at an earlier start is already kept.
        try {
            if (copyHolds(copy, src)) return copy;
        } catch (const VoxlineError&) {
            // An unreadable copy is not ours to replace; try the next name.
        }
    }
    throw FileWriteError(backupName(path, 1).string(), "a thousand older copies are in the way");
}

std::string keptSentence(const fs::path& path, const CopySource& src) {
    try {
        return "The file as it was is kept as " + backupCopy(path, src).filename().string() + ".";
    } catch (const FileWriteError& e) {
        return "The file as it was could not be kept as " + fs::path(e.path).filename().string() +
               ": " + e.reason + ".";
    }
}

// The process that wrote a temporary file, from its name; 0 when the name is not one of ours.
pid_t temporaryWriter(const std::string& name) {
    const std::size_t mark = name.rfind(temporaryMark);
    if (name.empty() || name[0] != '.' || mark == std::string::npos || mark == 0) return 0;
    const std::string rest = name.substr(mark + temporaryMark.size());
    const std::size_t dash = rest.find('-');
    auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 &&
               t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) ||
        !digits(rest.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(rest.substr(0, dash));
    return (pid > 0 && pid <= 0x7fffffff) ? static_cast<pid_t>(pid) : 0;
}

bool processAlive(pid_t pid) {
    return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH;
}
}  // namespace

std::string keepBackupCopy(const fs::path& path, const std::string& bytes) {
    return keptSentence(path, bytesSource(bytes));
}

std::string keepBackupCopy(const fs::path& path) {
    struct stat st {};
    Descriptor d;
    try {
        d.reset(openToRead(path, st));
    } catch (const FileReadError& e) {
        return "The file as it was could not be kept: " + e.reason + ".";
    }
    const CopySource src{
        S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0,
        [&](char* into, std::size_t n, std::uintmax_t at) {
            std::size_t got = 0;
            while (got < n) {
                const ssize_t r =
                    ::pread(d.get(), into + got, n - got, static_cast<off_t>(at + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0)
                    throw FileWriteError(path.string(), "it could not be read again to be copied");
                got += static_cast<std::size_t>(r);
            }
        }};
    return keptSentence(path, src);
}

fs::path moveAside(const fs::path& path) {
    for (int n = 1; n <= backupNames; ++n) {
        const fs::path copy = backupName(path, n);
        // RENAME_NOREPLACE: an older copy that appeared meanwhile is never replaced.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0) {
            syncDirectory(path, realFileOperations());
            return copy;
        }
        if (errno != EEXIST) throw FileWriteError(path.string(), osReason(errno));
    }
    throw FileWriteError(backupName(path, 1).string(), "a thousand older copies are in the way");
}

std::string folderWriteProblem(const fs::path& dir) {
    // A new file needs the right to write in the folder and to pass through it; a read-only
    // file system refuses both, for root too.
    const fs::path p = dir.empty() ? fs::path(".") : dir;
    if (::access(p.c_str(), W_OK | X_OK) == 0) return "";
    return std::strerror(errno);
}

std::vector<std::string> removeStaleTemporaries(const fs::path& dir) {
    std::vector<std::string> removed;
    std::error_code ec;
    fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end;
    // A folder holds few names; the bound keeps a huge one from stalling the start-up.
    for (int seen = 0; !ec && it != end && seen < 100000; it.increment(ec), ++seen) {
        const fs::path p = it->path();
        const pid_t writer = temporaryWriter(p.filename().string());
        if (writer == 0 || processAlive(writer)) continue;
        struct stat named {};
        if (::lstat(p.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            continue;
        Descriptor d(::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (d.get() < 0 || ::flock(d.get(), LOCK_EX | LOCK_NB) != 0) continue;  // still written
        struct stat opened {};
        if (::fstat(d.get(), &opened) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev)
            continue;
        if (::unlink(p.c_str()) == 0) removed.push_back(p.filename().string());
    }
    return removed;
}

}  // namespace voxline
