#pragma once
// Text files of lines. Reading accepts CR LF, LF or CR line ends and a last line without one;
// writing ends every line with CR LF and replaces the old file atomically.
#include <filesystem>
#include <string>
#include <vector>

namespace voxline {

// Throws FileNotFound when the file is missing, FileReadError when it cannot be read.
std::vector<std::string> readLineFile(const std::filesystem::path& path);

// Writes to a temporary file in the same directory, flushes it to disk and renames it over the
// old file, so that a failed write never leaves a half-written file. Throws FileWriteError.
void writeLineFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

// The whole file as bytes; the same errors as readLineFile.
std::string readFileBytes(const std::filesystem::path& path);

// Cuts bytes into lines the way readLineFile does.
std::vector<std::string> splitLines(const std::string& bytes);

// Replaces the file with exactly these bytes, atomically like writeLineFile.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

// Keeps an unchanged copy of a damaged file beside it ("Voxline.cfg.bak", or "...bak2" and on
// when an older, different copy is there). Returns one sentence for the user that says where
// the copy is, or why none could be kept.
std::string keepBackupCopy(const std::filesystem::path& path, const std::string& bytes);

}  // namespace voxline
