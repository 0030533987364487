// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Typed failures of the platform layer. The error router catches them; program code does not
// pass error codes around.
#include <stdexcept>
#include <string>

namespace voxline {

struct VoxlineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The synthesizer did not raise its handshake lines in time, or a write could not finish.
struct DeviceTimeout : VoxlineError {
    explicit DeviceTimeout(const std::string& why) : VoxlineError(why) {}
};

// The chosen port does not exist or cannot be opened. osReason is the system's own words.
struct DeviceUnavailable : VoxlineError {
    DeviceUnavailable(const std::string& why, std::string reason)
        : VoxlineError(why), osReason(std::move(reason)) {}
    std::string osReason;
};

// A file that a load needs is missing.
struct FileNotFound : VoxlineError {
    explicit FileNotFound(std::string p)
        : VoxlineError("file not found: " + p), path(std::move(p)) {}
    std::string path;
};

// A file could not be read although it exists (permission, I/O error).
struct FileReadError : VoxlineError {
    FileReadError(std::string p, std::string r)
        : VoxlineError("cannot read " + p + ": " + r), path(std::move(p)), reason(std::move(r)) {}
    std::string path;
    std::string reason;
};

// A file larger than the program reads; it was not read.
struct FileTooLarge : FileReadError {
    FileTooLarge(std::string p, std::string r) : FileReadError(std::move(p), std::move(r)) {}
};

// A name the program neither reads nor replaces: what stands there is not to be taken as its
// file. The start-up goes on with the default content in memory.
struct RefusedFile : FileReadError {
    RefusedFile(std::string p, std::string r) : FileReadError(std::move(p), std::move(r)) {}
};

// The file's name is a symbolic link that the program does not follow: the link or the file it
// leads to belongs to another user. Nothing was read through it.
struct ForeignLink : RefusedFile {
    ForeignLink(std::string p, std::string r) : RefusedFile(std::move(p), std::move(r)) {}
};

// Something other than a file stands under the file's name: a folder, a named pipe, a socket,
// a block device, or a link that leads round in a circle.
struct NotAFile : RefusedFile {
    NotAFile(std::string p, std::string r) : RefusedFile(std::move(p), std::move(r)) {}
};

// A file could not be written; the old file on disk is untouched.
struct FileWriteError : VoxlineError {
    FileWriteError(std::string p, std::string r)
        : VoxlineError("cannot write " + p + ": " + r), path(std::move(p)), reason(std::move(r)) {}
    std::string path;
    std::string reason;
};

// The terminal went away or the process was asked to stop (SIGTERM, SIGHUP, SIGINT).
// The router saves the lists and settings before the program ends.
struct TerminationRequested : VoxlineError {
    explicit TerminationRequested(int sig) : VoxlineError("termination requested"), signal(sig) {}
    int signal;
};

}  // namespace voxline
