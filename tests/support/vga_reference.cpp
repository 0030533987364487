// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/vga_reference.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace voxline::testing {

namespace {
// Accepts only a font file that holds all 256 glyphs and the VGA's "A", so glyph lookups can index
// its bytes directly; a separate function places the text area. Glyphs follow the 4-byte header at
// 16 bytes each, so "A" (65) starts at byte 4 + 65 * 16 = 1044.
constexpr int psf1Header = 4;
// The VGA's "A", row by row.
constexpr std::uint8_t vgaA[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                   0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
}  // namespace

VgaFont::VgaFont() {
    gzFile f = gzopen(path, "rb");
    if (!f) throw std::runtime_error(std::string("cannot open ") + path);
    char buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0 && bytes_.size() < (1u << 20))
        bytes_.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    if (bytes_.size() < psf1Header + 256 * height || bytes_[0] != 0x36 || bytes_[1] != 0x04 ||
        bytes_[3] != height)
        throw std::runtime_error(std::string(path) + " is not an 8x16 PSF 1 font");
    for (int y = 0; y < height; ++y)
        if (static_cast<std::uint8_t>(bytes_[psf1Header + 'A' * height + y]) != vgaA[y])
            throw std::runtime_error(std::string(path) + " is not the VGA font");
}

// Bit 7 is the leftmost pixel: row 3 of "A" is 0x38, so x = 2 shifts by 5 and gives 1.
bool VgaFont::ink(std::uint8_t code, int x, int y) const {
    const auto row = static_cast<std::uint8_t>(bytes_[psf1Header + code * height + y]);
    return (row >> (7 - x)) & 1;
}

TextArea textAreaIn(int outW, int outH) {
    // 1920x1080 gives min(3, 2) = 2, with offsets 320 and 140.
    const int scale = std::max(1, std::min(outW / 640, outH / 400));
    return {scale, (outW - 640 * scale) / 2, (outH - 400 * scale) / 2};
}

}  // namespace voxline::testing
