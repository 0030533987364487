// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real files for tests: a fresh temporary directory, and whole files read and written as bytes.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace voxline::testing {

// A new directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

std::string bytesOf(const std::filesystem::path& p);
void put(const std::filesystem::path& p, const std::string& bytes);
// The lines, each followed by CR LF, as the program writes its files.
std::string crlfLines(const std::vector<std::string>& lines);

// The three files of a folder the program has run in before: the default lists, no memo, and
// the given port confirmation and hand.
void writeStandardFiles(const std::filesystem::path& dir, const std::string& portConfirmed = "1",
                        const std::string& hand = "L");

// Lowers the largest file this process may write, as a full disk would stop it, for as long as
// it lives. The size signal is ignored meanwhile, so that a write fails with EFBIG instead.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    sighandler_t handler_;
};

// Makes path a file of the given size without writing it (a sparse file).
void putSized(const std::filesystem::path& path, std::uintmax_t size);

}  // namespace voxline::testing
