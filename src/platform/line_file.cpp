// Reading and atomic writing of the program's text files.
#include "platform/line_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
int writeAll(FileOperations& ops, int fd, const std::string& bytes) {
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

std::string readFileBytes(const fs::path& path) {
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
    std::string bytes;
    struct stat st {};
    if (::fstat(d.get(), &st) == 0) {
        // The file opened is judged too, in case the link changed since it was looked at.
        if (isLink && st.st_uid != ::geteuid())
            throw ForeignLink(path.string(), "it is a link to a file that belongs to another user");
        if (std::string why = notAFileReason(st); !why.empty()) throw NotAFile(path.string(), why);
        if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxFileBytes) {
            throw FileTooLarge(path.string(),
                               "it holds " + sizeWords(static_cast<std::uintmax_t>(st.st_size)) +
                                   ", more than the " + sizeWords(maxFileBytes) +
                                   " the program reads");
        }
        if (S_ISREG(st.st_mode) && st.st_size > 0)
            bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        answerStopRequest();
        ssize_t n = ::read(d.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(path.string(), osReason(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // A device or a file that grows while it is read has no size to look at first.
        if (bytes.size() > maxFileBytes) {
            throw FileTooLarge(path.string(), "it holds more than the " + sizeWords(maxFileBytes) +
                                                  " the program reads");
        }
    }
    return bytes;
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

void writeFileBytes(const fs::path& path, const std::string& bytes, FileOperations& ops) {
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
    if (err == 0) err = writeAll(ops, d.get(), bytes);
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

void writeLineFile(const fs::path& path, const std::vector<std::string>& lines,
                   FileOperations& ops) {
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A line end inside a field would shift every record after it when read back.
        if (lines[i].find_first_of("\r\n") != std::string::npos) {
            throw FileWriteError(path.string(),
                                 "line " + std::to_string(i + 1) + " holds a line end");
        }
        bytes += lines[i];
        bytes += "\r\n";
    }
    writeFileBytes(path, bytes, ops);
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

// The first backup name that is free or already holds these bytes.
fs::path backupCopy(const fs::path& path, const std::string& bytes) {
    for (int n = 1; n <= backupNames; ++n) {
        const fs::path copy = backupName(path, n);
        if (!nameTaken(copy)) {
            writeFileBytes(copy, bytes);
            return copy;
        }
        // The same damage seen at an earlier start is already kept.
        try {
            if (readFileBytes(copy) == bytes) return copy;
        } catch (const VoxlineError&) {
            // An unreadable copy is not ours to replace; try the next name.
        }
    }
    throw FileWriteError(backupName(path, 1).string(), "a thousand older copies are in the way");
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
    try {
        return "The file as it was is kept as " + backupCopy(path, bytes).filename().string() + ".";
    } catch (const FileWriteError& e) {
        return "The file as it was could not be kept as " + fs::path(e.path).filename().string() +
               ": " + e.reason + ".";
    }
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
