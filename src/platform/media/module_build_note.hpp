// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The build stamp as an ELF note of the media module, so that the program can read it from the
// file before the file is mapped: a module of another build is refused before any of its code
// (its start-up code included) runs.
#include <cstdint>

namespace voxline::media {

inline constexpr char buildNoteName[] = "VOXLINE";  // the note's owner, NUL included
inline constexpr std::uint32_t buildNoteType = 1;

// An ELF note: its header, the owner's name and the stamp, each padded to four bytes.
template <std::size_t Stamp>
struct BuildNote {
    std::uint32_t nameSize = sizeof buildNoteName;
    std::uint32_t stampSize = Stamp;
    std::uint32_t type = buildNoteType;
    char name[(sizeof buildNoteName + 3) / 4 * 4];
    char stamp[(Stamp + 3) / 4 * 4];
};

}  // namespace voxline::media
