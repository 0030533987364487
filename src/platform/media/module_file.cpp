// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/module_file.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/media/module_build_note.hpp"

// The program's own ELF header, which the linker places at the start of the image.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace voxline::media {

namespace {

// The module is a few MiB; the bounds keep a hostile file from costing more than a few reads.
constexpr off_t largestModule = off_t{256} << 20;
constexpr unsigned mostSegments = 128;
constexpr std::uint64_t largestNotes = 64 << 10;

bool readAt(int fd, void* into, std::size_t size, std::uint64_t at) {
    auto* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        at += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether [offset, offset + size) lies inside a file of fileSize bytes, overflow-safe.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Whether the notes hold the stamp build under the program's own name.
bool stampedWith(const std::vector<char>& notes, const std::string& build) {
    std::size_t at = 0;
    while (notes.size() - at >= 12) {
        std::uint32_t head[3];
        std::memcpy(head, notes.data() + at, sizeof head);
        const std::uint64_t name = (std::uint64_t{head[0]} + 3) / 4 * 4;
        const std::uint64_t desc = (std::uint64_t{head[1]} + 3) / 4 * 4;
        at += 12;
        if (name > notes.size() - at || desc > notes.size() - at - name) return false;
        const char* n = notes.data() + at;
        const char* d = n + name;
        if (head[0] == sizeof buildNoteName && head[2] == buildNoteType &&
            std::memcmp(n, buildNoteName, sizeof buildNoteName) == 0 &&
            head[1] == build.size() + 1 && std::memcmp(d, build.c_str(), build.size() + 1) == 0)
            return true;
        at += name + desc;
    }
    return false;
}

// The reason the open file fd of size bytes is not this build's whole module, or "".
std::string refusal(int fd, std::uint64_t size, const std::string& build) {
    ElfW(Ehdr) h{};
    if (size < sizeof h || !readAt(fd, &h, sizeof h, 0) ||
        std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0 ||
        h.e_ident[EI_CLASS] != __ehdr_start.e_ident[EI_CLASS] ||
        h.e_ident[EI_DATA] != __ehdr_start.e_ident[EI_DATA] || h.e_type != ET_DYN ||
        h.e_machine != __ehdr_start.e_machine || h.e_phentsize != sizeof(ElfW(Phdr)) ||
        h.e_phnum == 0 || h.e_phnum > mostSegments)
        return "it is no module for this machine";
    const std::uint64_t phSize = std::uint64_t{h.e_phnum} * sizeof(ElfW(Phdr));
    // The section headers come last in the file: a file cut short loses them first.
    if (!inside(h.e_phoff, phSize, size) ||
        (h.e_shoff != 0 && !inside(h.e_shoff, std::uint64_t{h.e_shnum} * h.e_shentsize, size)))
        return "it is cut short";
    std::vector<ElfW(Phdr)> segments(h.e_phnum);
    if (!readAt(fd, segments.data(), phSize, h.e_phoff)) return "it is cut short";
    bool stamped = false;
    for (const ElfW(Phdr) & s : segments) {
        if (!inside(s.p_offset, s.p_filesz, size)) return "it is cut short";
        if (s.p_type != PT_NOTE || stamped || s.p_filesz > largestNotes) continue;
        std::vector<char> notes(s.p_filesz);
        if (!readAt(fd, notes.data(), notes.size(), s.p_offset)) return "it is cut short";
        stamped = stampedWith(notes, build);
    }
    return stamped ? "" : "it belongs to another build";
}

}  // namespace

int openModuleFile(const std::string& path, const std::string& build, std::string& why) {
    // Looked at before it is opened: opening a FIFO waits for a writer, a device may act.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        return -1;
    }
    // O_NONBLOCK: a file swapped for a FIFO since the look still cannot hold the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (st.st_size > largestModule) {
        why = "it is too large";
    } else {
        why = refusal(fd, static_cast<std::uint64_t>(st.st_size), build);
    }
    if (why.empty()) return fd;
    ::close(fd);
    return -1;
}

}  // namespace voxline::media
