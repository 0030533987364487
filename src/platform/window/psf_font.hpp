// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bitmap console font in the PSF format (versions 1 and 2) with its Unicode table, and the
// 256 code page 437 glyphs looked up through that table.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voxline::window {

class PsfFont {
  public:
    // The largest font file taken, packed or unpacked; console fonts are a few kilobytes.
    static constexpr std::size_t maxFileBytes = 4u << 20;

    // Reads a font from its bytes. Throws VoxlineError naming what is wrong with them.
    static PsfFont parse(std::string_view bytes);
    // Reads a font file, gzip-packed (.psf.gz) or not. Throws VoxlineError.
    static PsfFont load(const std::filesystem::path& path);

    int width() const { return width_; }
    int height() const { return height_; }
    int glyphCount() const { return glyphCount_; }
    // The glyph that shows this character, if the font's table names one.
    std::optional<int> glyphFor(char32_t cp) const;
    // Whether pixel (x, y) of a glyph is set; x from the left, y from the top.
    bool pixel(int glyph, int x, int y) const;

  private:
    int width_ = 0, height_ = 0, glyphCount_ = 0, rowBytes_ = 0;
    std::vector<std::uint8_t> bitmaps_;
    std::unordered_map<char32_t, int> glyphOf_;
};

// Which glyph of a font shows each code page 437 code.
struct Cp437Glyphs {
    std::array<int, 256> glyph{};
    // Codes the font has no glyph for; they show as a blank.
    std::vector<int> missing;
};
Cp437Glyphs mapCp437(const PsfFont& font);

// The console fonts tried, best first: the VGA font of the PC's text mode, then fonts with
// most of its glyphs.
const std::vector<std::filesystem::path>& consoleFontCandidates();
// The first candidate that has every glyph, else the first that loads. VOXLINE_FONT names a
// font of the user's choice, tried first; when it cannot be used, ownFontNotice says why and
// which font is used instead. Throws VoxlineError when none can be read.
PsfFont loadConsoleFont(std::string* chosenPath = nullptr, std::string* ownFontNotice = nullptr);

}  // namespace voxline::window
