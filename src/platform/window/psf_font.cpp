// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/psf_font.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/cp437.hpp"
#include "platform/errors.hpp"

namespace voxline::window {

namespace {

// Loads a console font in either PSF layout, plain or gzip-packed, and finds its glyph for each
// code page 437 code. PsfFont::load reads the file within a size bound, unpacks it if needed and
// hands the bytes to parse, which checks the header against the size before it copies the bitmaps
// and fills glyphOf_ from the Unicode table. loadConsoleFont tries the fonts in order, takes the
// first for which mapCp437 finds nothing missing, and otherwise falls back to the first that
// loaded. A font that cannot be used is reported as a VoxlineError.
constexpr int maxGlyphSide = 64;
// With sides of at most 64 a glyph takes at most 8 * 64 = 512 bytes, so the largest font parse
// accepts holds 32 MiB of bitmaps and its count fits an int.
constexpr std::uint32_t maxGlyphs = 65536;

[[noreturn]] void damaged(const std::string& why) {
    throw VoxlineError("the console font is damaged: " + why);
}

// Lowest byte first, whatever the machine's own order: 72 B5 4A 86 gives 0x864AB572. The caller
// makes sure that four bytes are there. Without the unsigned char casts a byte above 0x7F could
// spread its sign over the higher bits.
std::uint32_t le32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// One UTF-8 character from the table; nullopt for a malformed one, which is skipped.
std::optional<char32_t> utf8At(std::string_view b, std::size_t& i) {
    // The first byte is consumed whatever it is, so the table loop moves on even after a malformed
    // character.
    const auto c = static_cast<unsigned char>(b[i++]);
    int more = 0;
    char32_t cp = 0;
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        cp = c & 0x07;
    } else {
        return std::nullopt;
    }
    for (int k = 0; k < more; ++k) {
        if (i >= b.size()) return std::nullopt;
        const auto d = static_cast<unsigned char>(b[i]);
        // The byte that does not fit is left unread: it may be the end mark 0xFF, and swallowing
        // it would shift all later glyphs by one.
        if ((d & 0xC0) != 0x80) return std::nullopt;
        // Each further byte adds six bits: E2 94 80 goes from 0x02 to 0x94 to 0x2500.
        cp = (cp << 6) | (d & 0x3F);
        ++i;
    }
    return cp;
}

std::string inflateGzip(const std::string& packed) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) throw VoxlineError("cannot unpack the font");
    std::string out;
    char buf[16384];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        // z has no destructor, so inflateEnd comes before each throw in this loop.
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            damaged("its packing is broken");
        }
        out.append(buf, sizeof buf - z.avail_out);
        // Checked after every piece, so a small file that unpacks to a huge one is stopped at most
        // one buffer past the limit.
        if (out.size() > PsfFont::maxFileBytes) {
            inflateEnd(&z);
            damaged("it unpacks to more than a font can hold");
        }
        // All input is used and the buffer still has room, so the stream waits for bytes that will
        // not come. A full buffer is different: more output may be pending, and the loop goes
        // round again.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            inflateEnd(&z);
            damaged("it ends early");
        }
    }
    inflateEnd(&z);
    return out;
}

}  // namespace

// Each branch sets the sizes, hasTable and dataStart for its layout; the rest is common to both.
// Offsets are checked against the size of b before they are used.
PsfFont PsfFont::parse(std::string_view b) {
    PsfFont f;
    std::size_t dataStart = 0;
    bool hasTable = false, utf8Table = false;
    if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0x36 &&
        static_cast<unsigned char>(b[1]) == 0x04) {
        const auto mode = static_cast<unsigned char>(b[2]);
        f.width_ = 8;
        f.height_ = static_cast<unsigned char>(b[3]);
        // Bit 0 of the mode selects 512 glyphs, and either of bits 1 and 2 announces the table:
        // mode 3 means 512 glyphs with a table.
        f.glyphCount_ = (mode & 1) ? 512 : 256;
        hasTable = (mode & 6) != 0;
        dataStart = 4;
    } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
        const std::uint32_t headerSize = le32(b, 8), flags = le32(b, 12), count = le32(b, 16),
                            charSize = le32(b, 20), height = le32(b, 24), width = le32(b, 28);
        // The glyphs begin where the header says it ends, which may be past byte 32. An end beyond
        // the file would make the subtraction below wrap around.
        if (headerSize < 32 || headerSize > b.size()) damaged("its header size is wrong");
        if (count == 0 || count > maxGlyphs) damaged("its glyph count is out of range");
        if (width == 0 || width > maxGlyphSide || height == 0 || height > maxGlyphSide)
            damaged("its glyph size is out of range");
        // Rows are padded to whole bytes: a glyph 12 wide and 24 high takes 2 * 24 = 48 bytes.
        if (charSize != height * ((width + 7) / 8)) damaged("its glyph size does not add up");
        f.width_ = static_cast<int>(width);
        f.height_ = static_cast<int>(height);
        f.glyphCount_ = static_cast<int>(count);
        hasTable = (flags & 1) != 0;
        utf8Table = true;
        dataStart = headerSize;
    } else {
        damaged("it is no PSF font");
    }
    // This matters for the first layout, whose height is an unchecked byte of 0 to 255.
    if (f.height_ == 0 || f.height_ > maxGlyphSide) damaged("its glyph height is out of range");
    f.rowBytes_ = (f.width_ + 7) / 8;
    const std::size_t dataBytes =
        static_cast<std::size_t>(f.glyphCount_) * static_cast<std::size_t>(f.rowBytes_ * f.height_);
    if (b.size() - dataStart < dataBytes) damaged("it ends inside its glyphs");
    f.bitmaps_.assign(b.begin() + static_cast<std::ptrdiff_t>(dataStart),
                      b.begin() + static_cast<std::ptrdiff_t>(dataStart + dataBytes));
    // Without the table no glyph could be found by its character.
    if (!hasTable) damaged("it has no Unicode table");

    // The table: for each glyph its characters, then sequences of combining characters
    // (after a separator), then an end mark. Sequences do not name a single character.
    std::size_t i = dataStart + dataBytes;
    int glyph = 0;
    bool inSequence = false;
    // A table that stops early is no error: the glyphs after that point just have no characters,
    // and mapCp437 reports the codes that lack one.
    while (glyph < f.glyphCount_ && i < b.size()) {
        if (utf8Table) {
            // 0xFF and 0xFE occur in no UTF-8 character, so they can be told apart before
            // decoding.
            const auto c = static_cast<unsigned char>(b[i]);
            if (c == 0xFF) {
                ++glyph;
                ++i;
                inSequence = false;
                continue;
            }
            if (c == 0xFE) {
                inSequence = true;
                ++i;
                continue;
            }
            const std::optional<char32_t> cp = utf8At(b, i);
            // emplace keeps the first glyph that names a character; later ones do not replace it.
            if (cp && !inSequence) f.glyphOf_.emplace(*cp, glyph);
        } else {
            // Here the entries are 16-bit numbers, low byte first; an odd byte at the end is
            // ignored.
            if (b.size() - i < 2) break;
            const char32_t u = static_cast<unsigned char>(b[i]) |
                               static_cast<char32_t>(static_cast<unsigned char>(b[i + 1])) << 8;
            i += 2;
            if (u == 0xFFFF) {
                ++glyph;
                inSequence = false;
            } else if (u == 0xFFFE) {
                inSequence = true;
            } else if (!inSequence) {
                f.glyphOf_.emplace(u, glyph);
            }
        }
    }
    return f;
}

namespace {

// The bytes of a regular file of at most PsfFont::maxFileBytes. Anything else under the name
// (a FIFO that would hold the start until a writer came, a device without end) is refused
// before it is opened, and once more as opened.
std::string regularFileBytes(const std::filesystem::path& path) {
    const auto refuse = [&path](const std::string& why) {
        return VoxlineError("cannot open the console font " + path.string() + ": " + why);
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw refuse(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) throw refuse("it is not a regular file");
    // Should the name have become a FIFO since the stat, O_NONBLOCK keeps the open from waiting
    // for a writer; the fstat below then judges the file that was really opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw refuse(std::strerror(errno));
    // Closes the descriptor on every way out, the throws included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw refuse("it is not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > PsfFont::maxFileBytes)
        throw VoxlineError("the console font " + path.string() + " is too large");
    std::string bytes;
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal broke the read off before any byte came; it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw refuse(std::strerror(errno));
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // A file that grows while it is read.
        if (bytes.size() > PsfFont::maxFileBytes)
            throw VoxlineError("the console font " + path.string() + " is too large");
    }
    return bytes;
}

}  // namespace

PsfFont PsfFont::load(const std::filesystem::path& path) {
    std::string bytes = regularFileBytes(path);
    // Packing is told by gzip's first two bytes, not by the file's name.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
        static_cast<unsigned char>(bytes[1]) == 0x8b)
        bytes = inflateGzip(bytes);
    // parse sees only bytes, so the path is added to its message here.
    try {
        return parse(bytes);
    } catch (const VoxlineError& e) {
        throw VoxlineError(std::string(e.what()) + " (" + path.string() + ")");
    }
}

std::optional<int> PsfFont::glyphFor(char32_t cp) const {
    if (auto it = glyphOf_.find(cp); it != glyphOf_.end()) return it->second;
    return std::nullopt;
}

// Anything outside the font reads as unset, so the glyph -1 that mapCp437 may give is drawn as
// blank.
bool PsfFont::pixel(int glyph, int x, int y) const {
    if (glyph < 0 || glyph >= glyphCount_ || x < 0 || x >= width_ || y < 0 || y >= height_)
        return false;
    // In a 12x24 font, glyph 3 at x 9, y 5 lies at 3 * 2 * 24 + 5 * 2 + 1 = 155. The leftmost
    // pixel is the byte's highest bit, so x 9 is bit 6.
    const std::size_t at = static_cast<std::size_t>(glyph) * rowBytes_ * height_ +
                           static_cast<std::size_t>(y) * rowBytes_ +
                           static_cast<std::size_t>(x / 8);
    return (bitmaps_[at] >> (7 - x % 8)) & 1;
}

// A code without a glyph is listed in missing and shown as the blank, or gets -1 when the font has
// no blank either.
Cp437Glyphs mapCp437(const PsfFont& font) {
    Cp437Glyphs m;
    const std::optional<int> blank = font.glyphFor(U' ');
    for (int code = 0; code < 256; ++code) {
        const char32_t cp = terminal::Cp437::codePoint(static_cast<std::uint8_t>(code));
        std::optional<int> g = font.glyphFor(cp);
        // Code 255 is the no-break space; fonts often list it only as a blank.
        if (!g && cp == U'\u00A0') g = blank;
        if (!g) {
            m.missing.push_back(code);
            g = blank;
        }
        m.glyph[code] = g.value_or(-1);
    }
    return m;
}

// The order is the order of preference. The list is built once and lives to the program's end, so
// the reference stays valid.
const std::vector<std::filesystem::path>& consoleFontCandidates() {
    static const std::vector<std::filesystem::path> fonts = {
        "/usr/share/consolefonts/default8x16.psf.gz",
        "/usr/share/consolefonts/default8x16.psfu.gz",
        "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
        "/usr/share/consolefonts/Uni3-Terminus16.psf.gz",
        "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
    };
    return fonts;
}

// Both pointers may be null. Throws only when not one of the fonts could be loaded.
PsfFont loadConsoleFont(std::string* chosenPath, std::string* ownFontNotice) {
    std::vector<std::filesystem::path> tried;
    const char* own = std::getenv("VOXLINE_FONT");
    // An empty VOXLINE_FONT counts as unset. The user's own font goes first in the list, which the
    // test for index 0 below relies on.
    const bool ownAsked = own && *own;
    if (ownAsked) tried.emplace_back(own);
    for (const auto& p : consoleFontCandidates()) tried.push_back(p);
    std::optional<PsfFont> fallback;
    std::string fallbackPath, lastProblem = "no console font is installed", ownProblem;
    // The user's own font that cannot be used is said, with the font used in its place.
    const auto chosen = [&](const std::string& path) {
        if (chosenPath) *chosenPath = path;
        if (ownFontNotice && !ownProblem.empty())
            *ownFontNotice = "VOXLINE_FONT names " + std::string(own) + ", which cannot be used (" +
                             ownProblem + "): the window shows " + path + " instead";
    };
    for (std::size_t i = 0; i < tried.size(); ++i) {
        const std::filesystem::path& p = tried[i];
        const bool isOwn = ownAsked && i == 0;
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) {
            // When the file is simply not there, exists returns false and leaves ec clear, so the
            // system's text for ENOENT is used; ec is set when the path could not be looked at.
            if (isOwn) ownProblem = ec ? ec.message() : std::strerror(ENOENT);
            continue;
        }
        try {
            PsfFont f = PsfFont::load(p);
            if (mapCp437(f).missing.empty()) {
                chosen(p.string());
                return f;
            }
            // Only the first incomplete font is kept, so the user's own is preferred to an
            // installed one that lacks characters too.
            if (!fallback) {
                fallback = std::move(f);
                fallbackPath = p.string();
            }
        } catch (const VoxlineError& e) {
            // A font that is absent does not get here, so with none installed the first text of
            // lastProblem stands.
            lastProblem = e.what();
            if (isOwn) ownProblem = e.what();
        }
    }
    if (!fallback) throw VoxlineError(lastProblem + "; install the Debian package console-data");
    chosen(fallbackPath);
    // *fallback is not a plain local name, so without the move the bitmaps and the table would be
    // copied.
    return std::move(*fallback);
}

}  // namespace voxline::window
