// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files of lines. Reading accepts CR LF, LF or CR line ends and a last line without one;
// writing ends every line with CR LF and replaces the old file atomically.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace voxline {

// The largest file the program reads. Its own files are far smaller; the bound keeps a wrong or
// hostile file from filling the memory or stalling the start-up.
constexpr std::uintmax_t maxFileBytes = 16u << 20;

// The system calls by which a save replaces a file: the writes of the new file, its flush to
// disk, the rename over the old one and the flush of the folder. The real calls serve unless a
// test puts a layer in between that fails one of them or notes their order. Each returns what
// the system call returns and leaves errno set on failure.
class FileOperations {
  public:
    virtual ~FileOperations() = default;
    virtual long write(int fd, const char* data, std::size_t size);
    virtual int fsync(int fd);
    virtual int rename(const char* from, const char* to);
};
FileOperations& realFileOperations();

// Throws FileNotFound when the file is missing, FileTooLarge beyond maxFileBytes, ForeignLink for
// a symbolic link that the link's or the file's owner forbids following (both must be the user
// running the program), NotAFile for a folder, named pipe, socket or block device in the file's
// place or a link that leads round in a circle, FileReadError when it cannot be read, and
// TerminationRequested when a stop was requested while a large file is read.
std::vector<std::string> readLineFile(const std::filesystem::path& path);

// Writes to a temporary file in the same directory, flushes it to disk and renames it over the
// old file, so that a failed write never leaves a half-written file. A symbolic link is written
// through to its file and stays a link, when readFileBytes would follow it. A named pipe,
// socket or block device in the file's place, or a link round in a circle, is not replaced.
// Throws FileWriteError.
void writeLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines,
                   FileOperations& ops = realFileOperations());

// Gives each line of the file to onLine in order, cut as readLineFile cuts them, without a copy
// of the whole file: each line is read into a string of its own size. The same errors as
// readLineFile, and whatever onLine throws.
void readLines(const std::filesystem::path& path,
               const std::function<void(std::string&& line)>& onLine);

// Reads a file of our own whose first line names its kind and version: each line after that
// header goes to takeLine, in order, a line at a time as readLines reads them; takeLine says
// false for a line that is damaged. False when the file cannot be read, does not begin with
// the header, or holds a damaged line.
bool readHeadedLines(const std::filesystem::path& path, const std::string& header,
                     const std::function<bool(const std::string& line)>& takeLine);

// Writes count lines, the i-th given by lineAt(i), like writeLineFile, without putting the whole
// file together in memory. A line that holds a line end is refused before anything is written.
void writeLines(const std::filesystem::path& path, std::size_t count,
                const std::function<std::string_view(std::size_t)>& lineAt,
                FileOperations& ops = realFileOperations());

// The whole file as bytes; the same errors as readLineFile.
std::string readFileBytes(const std::filesystem::path& path);

// Cuts bytes into lines the way readLineFile does.
std::vector<std::string> splitLines(const std::string& bytes);

// Replaces the file with exactly these bytes, atomically like writeLineFile.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes,
                    FileOperations& ops = realFileOperations());

// Keeps an unchanged copy of a damaged file beside it ("Voxline.cfg.bak", or "...bak2" and on
// when an older, different copy is there). Returns one sentence for the user that says where
// the copy is, or why none could be kept.
std::string keepBackupCopy(const std::filesystem::path& path, const std::string& bytes);
// The same with the file as it is on disk now, copied piece by piece.
std::string keepBackupCopy(const std::filesystem::path& path);

// Renames the file to the first free backup name, which is returned; nothing is copied, so a
// file of any size is kept whole. Throws FileWriteError.
std::filesystem::path moveAside(const std::filesystem::path& path);

// Why no file can be written in this folder (its system's words: "Read-only file system",
// "Permission denied"), or "" when files can be written there.
std::string folderWriteProblem(const std::filesystem::path& dir);

// Removes the temporary files that writes in this folder left behind when their process was
// killed. Only the program's own names are touched, only regular files of this user, and only
// when the writing process is gone and no one holds the file's lock. Returns the names removed.
std::vector<std::string> removeStaleTemporaries(const std::filesystem::path& dir);

}  // namespace voxline
