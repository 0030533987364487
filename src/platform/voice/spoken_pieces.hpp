// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pieces in which an engine that holds a whole text in memory at once (flite) is given a
// long line. A text of up to maxSpokenPiece bytes is one piece, and sounds as it always did;
// a longer one is cut after the last sentence's end within the bound, or else its last clause
// mark (, ; :), or else its last blank, or else at the bound itself. The pieces together are
// the text, byte for byte, and none holds more than maxSpokenPiece bytes, so the engine's
// memory stays flat however long the line.
#include <cstddef>
#include <string_view>
#include <vector>

namespace voxline::voice {

inline constexpr std::size_t maxSpokenPiece = 200;

std::vector<std::string_view> spokenPieces(std::string_view text);

}  // namespace voxline::voice
