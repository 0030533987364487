// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PC's text mode as its standard gives it, known to the tests without the program's painter
// or font reader: the sixteen VGA colours, the glyphs of the VGA 8x16 font, and where a window
// of any size shows the 640x400 text area.
#include <array>
#include <cstdint>
#include <string>

namespace voxline::testing {

// The sixteen text colours of the VGA as 0xRRGGBB, by colour number.
constexpr std::array<std::uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// The VGA 8x16 console font of the Debian package console-data, read here by a reader of its
// own: a PSF 1 file whose 256 glyphs stand in code page 437 order. Throws std::runtime_error
// when the file is missing or is not that font (its "A" is checked against the VGA's).
class VgaFont {
  public:
    static constexpr int width = 8, height = 16;
    static constexpr const char* path = "/usr/share/consolefonts/default8x16.psf.gz";
    VgaFont();
    // Whether pixel (x, y) of the glyph of a code page 437 code is ink.
    bool ink(std::uint8_t code, int x, int y) const;

  private:
    std::string bytes_;
};

// Where the 640x400 text area sits in a window of outW by outH pixels where a whole multiple
// fills at least 80% of the side that binds: the largest whole scale that fits (at least 1),
// centred, with the border in what is left.
struct TextArea {
    int scale, x, y;
};
TextArea textAreaIn(int outW, int outH);

}  // namespace voxline::testing
