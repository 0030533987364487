// Reading and atomic writing of the program's text files.
#include "platform/line_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/errors.hpp"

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
int writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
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

// A symbolic link is written through, so that the link itself stays in place.
fs::path writeTarget(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec)) return path;
    fs::path resolved = fs::weakly_canonical(path, ec);
    return ec ? path : resolved;
}

// A name in the target's directory that no one else uses; created with O_EXCL.
int createTemporary(const fs::path& target, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    fs::path dir = target.parent_path();
    std::string base = target.filename().string().substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + base + ".tmp" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1));
        tmp = dir.empty() ? fs::path(name) : dir / name;
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes the rename itself durable. Some file systems refuse fsync on a directory; by then the
// new file is already in place, so a failure here is not a failed write.
void syncDirectory(const fs::path& target) {
    fs::path dir = target.parent_path();
    Descriptor d(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (d.get() >= 0) ::fsync(d.get());
}

}  // namespace

std::string readFileBytes(const fs::path& path) {
    // O_NONBLOCK keeps a FIFO without a writer from hanging the start-up.
    Descriptor d(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (d.get() < 0) {
        if (errno == ENOENT) throw FileNotFound(path.string());
        throw FileReadError(path.string(), osReason(errno));
    }
    std::string bytes;
    struct stat st {};
    if (::fstat(d.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(d.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw FileReadError(path.string(), osReason(errno));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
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

void writeFileBytes(const fs::path& path, const std::string& bytes) {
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
    if (err == 0) err = writeAll(d.get(), bytes);
    if (err == 0 && ::fsync(d.get()) != 0) err = errno;
    int closeErr = d.close();
    if (err == 0) err = closeErr;
    if (err == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        throw FileWriteError(path.string(), osReason(err));
    }
    syncDirectory(target);
}

void writeLineFile(const fs::path& path, const std::vector<std::string>& lines) {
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
    writeFileBytes(path, bytes);
}

namespace {
// The first backup name that is free or already holds these bytes.
fs::path backupCopy(const fs::path& path, const std::string& bytes) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path copy = path;
        copy += (n == 1) ? std::string(".bak") : ".bak" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(copy, ec))) {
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
    fs::path first = path;
    first += ".bak";
    throw FileWriteError(first.string(), "a thousand older copies are in the way");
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

}  // namespace voxline
