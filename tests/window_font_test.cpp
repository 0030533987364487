// SPDX-License-Identifier: GPL-3.0-or-later
// The console font: the PSF reader on real and damaged files, and every code page 437 code
// shown by a glyph of its own.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <fstream>
#include <set>

#include "platform/errors.hpp"
#include "platform/window/psf_font.hpp"
#include "support/scoped_env.hpp"
#include "support/test_files.hpp"

namespace voxline::window {
namespace {

// A PSF 2 font of two 10x3 glyphs: glyph 0 is "A" and "a" and a combining sequence,
// glyph 1 is the Greek beta.
std::string smallPsf2() {
    std::string b;
    // The words go in low byte first whatever the host's byte order: 32 becomes 20 00 00 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // Eight words fill bytes 0 to 31 in this order, and the damage cases below patch them by
    // offset: header size at 8, table flag at 12, glyph count at 16, bytes per glyph at 20, width
    // at 28. Moving a word here breaks those offsets.
    u32(0x864AB572);
    u32(0);
    u32(32);
    u32(1);  // has a Unicode table
    u32(2);
    u32(6);  // 3 rows of 2 bytes
    u32(3);
    u32(10);
    // The leftmost pixel is the high bit. FF C0 sets columns 0 to 9, the middle row is clear, and
    // 80 40 sets columns 0 and 9. The length is given because a plain literal would end at its
    // first zero byte.
    b += std::string("\xFF\xC0\x00\x00\x80\x40", 6);  // glyph 0
    b += std::string("\x00\x00\x00\x00\x00\x00", 6);  // glyph 1
    // FE opens a sequence and FF ends the glyph's entry. The literal is split after FE, since the
    // hex escape would otherwise take the letter e as one more digit.
    b += "Aa\xFE"
         "e\xCC\x81"
         "\xFF";
    // Entries follow glyph order, so this second one belongs to glyph 1. CE B2 is U+03B2 in UTF-8.
    b += "\xCE\xB2\xFF";
    return b;
}

TEST(PsfFont, ReadsAVersion2FontWithItsTable) {
    const PsfFont f = PsfFont::parse(smallPsf2());
    EXPECT_EQ(f.width(), 10);
    EXPECT_EQ(f.height(), 3);
    EXPECT_EQ(f.glyphFor(U'A'), 0);
    EXPECT_EQ(f.glyphFor(U'a'), 0);
    EXPECT_EQ(f.glyphFor(U'\u03B2'), 1);
    EXPECT_FALSE(f.glyphFor(U'e')) << "a combining sequence names no single character";
    EXPECT_TRUE(f.pixel(0, 0, 0));
    EXPECT_TRUE(f.pixel(0, 9, 0));
    EXPECT_FALSE(f.pixel(0, 0, 1));
    EXPECT_TRUE(f.pixel(0, 0, 2));
    EXPECT_TRUE(f.pixel(0, 9, 2));
    EXPECT_FALSE(f.pixel(0, 10, 0)) << "outside the glyph";
    EXPECT_FALSE(f.pixel(2, 0, 0)) << "no such glyph";
}

TEST(PsfFont, DamagedFontsAreRefusedWithAReason) {
    const std::string good = smallPsf2();
    // The patch replaces as many bytes as it brings, so the file keeps its length and the field
    // alone is wrong.
    auto with = [&](std::size_t at, std::string bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // In version 1 the last header byte is the height: 16 rows for 256 glyphs need 4096 bytes, so
    // 100 are too few. In version 2, 40 bytes leave 8 of the 12 glyph bytes. A count of 0x7FFFFFFF
    // times 6 bytes no longer fits in 32 bits, and a glyph size of 7 contradicts 3 rows of 2
    // bytes.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a font", "hello world, this is no font at all"},
        {"version 1 header only", std::string("\x36\x04\x02\x10", 4)},
        {"version 1 cut inside its glyphs",
         std::string("\x36\x04\x02\x10", 4) + std::string(100, 'x')},
        {"version 1 without table", std::string("\x36\x04\x00\x01", 4) + std::string(256, '\0')},
        {"version 1 of height 0", std::string("\x36\x04\x02\x00", 4) + std::string(300, '\0')},
        {"version 2 cut in its header", good.substr(0, 20)},
        {"version 2 cut inside its glyphs", good.substr(0, 40)},
        {"header size beyond the file", with(8, std::string("\xFF\xFF\x00\x00", 4))},
        {"header size below the header", with(8, std::string("\x04\x00\x00\x00", 4))},
        {"glyph count huge", with(16, std::string("\xFF\xFF\xFF\x7F", 4))},
        {"glyph count zero", with(16, std::string("\x00\x00\x00\x00", 4))},
        {"glyph size that does not add up", with(20, std::string("\x07\x00\x00\x00", 4))},
        {"glyph width huge", with(28, std::string("\x00\x10\x00\x00", 4))},
        {"no table", with(12, std::string("\x00\x00\x00\x00", 4))},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(PsfFont::parse(c.bytes), VoxlineError) << c.what;
    }
}

TEST(PsfFont, ABrokenTableEndsWithoutReadingPastTheFile) {
    std::string b = smallPsf2();
    // FF CE B2 FF go, so the table now stops inside glyph 0's combining sequence, after "A" and
    // "a" were listed.
    b.resize(b.size() - 4);  // the last glyph's entry cut in the middle
    b += "\xE2\x94";         // and a character cut short
    // Unlike a bad header, a bad table must not throw: the font loads and just lacks the
    // characters that were lost.
    const PsfFont f = PsfFont::parse(b);
    EXPECT_EQ(f.glyphFor(U'A'), 0);
    EXPECT_FALSE(f.glyphFor(U'\u03B2'));
}

TEST(PsfFont, PackedFilesAreUnpackedAndDamagedPackingIsRefused) {
    testing::TempDir dir;
    const std::string raw = smallPsf2();
    // The 32 spare bytes leave room for the gzip header and trailer, which are longer than the
    // zlib ones compressBound allows for.
    std::string packed(compressBound(raw.size()) + 32, '\0');
    {
        // A gzip stream, as the Debian fonts are packed.
        z_stream z{};
        // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
        z.avail_in = static_cast<uInt>(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(packed.data());
        z.avail_out = static_cast<uInt>(packed.size());
        // One call has to finish the stream, because no loop supplies more output space.
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        packed.resize(z.total_out);
        deflateEnd(&z);
    }
    auto put = [&](const char* name, const std::string& bytes) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed to load().
        std::ofstream(dir.path() / name, std::ios::binary) << bytes;
        return dir.path() / name;
    };
    EXPECT_EQ(PsfFont::load(put("good.psf.gz", packed)).glyphFor(U'A'), 0);
    EXPECT_EQ(PsfFont::load(put("plain.psf", raw)).glyphFor(U'A'), 0);
    EXPECT_THROW(PsfFont::load(put("cut.psf.gz", packed.substr(0, packed.size() / 2))),
                 VoxlineError);
    std::string garbled = packed;
    // A plain gzip header takes 10 bytes. Starting at 12 keeps it whole, so the file still looks
    // packed and the damage lies in the compressed data and the trailer.
    for (std::size_t i = 12; i < garbled.size(); ++i) garbled[i] = static_cast<char>(0xA5);
    EXPECT_THROW(PsfFont::load(put("garbled.psf.gz", garbled)), VoxlineError);
    EXPECT_THROW(PsfFont::load(dir.path() / "missing.psf"), VoxlineError);
    // A small file that unpacks without end is stopped at the size limit.
    std::string zeros(PsfFont::maxFileBytes + 1024, '\0');
    // Deflate packs a run of zeros about a thousand to one, so the packed file stays far below
    // maxFileBytes while its contents exceed it by 1024 bytes.
    std::string bomb(compressBound(zeros.size()) + 32, '\0');
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(bomb.data());
    z.avail_out = static_cast<uInt>(bomb.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    bomb.resize(z.total_out);
    deflateEnd(&z);
    EXPECT_THROW(PsfFont::load(put("bomb.psf.gz", bomb)), VoxlineError);
}

// A font named by VOXLINE_FONT that cannot be used is said, with its reason and the font shown
// in its place; one that can is used without a word.
TEST(ConsoleFont, AnOwnFontThatCannotBeUsedIsSaidAndTheInstalledOneServes) {
    std::string installed;
    loadConsoleFont(&installed);
    testing::TempDir dir;
    const std::string missing = (dir.path() / "no-such-font.psf").string();
    const std::string garbled = (dir.path() / "garbled.psf").string();
    std::ofstream(garbled) << "not a font at all";
    const struct {
        std::string own;
        std::string reason;  // empty: no notice
    } cases[] = {
        {missing, "No such file or directory"},
        {garbled, "no PSF font"},
        {dir.path().string(), "not a regular file"},  // a folder is no font either
        {installed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        testing::ScopedEnv font("VOXLINE_FONT", c.own);
        std::string chosen, notice;
        loadConsoleFont(&chosen, &notice);
        EXPECT_EQ(chosen, installed);
        if (c.reason.empty()) {
            EXPECT_EQ(notice, "");
            continue;
        }
        EXPECT_EQ(notice.rfind("VOXLINE_FONT names " + c.own + ", which cannot be used (", 0), 0u)
            << notice;
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_NE(notice.find("): the window shows " + installed + " instead"), std::string::npos)
            << notice;
    }
}

TEST(ConsoleFont, TheInstalledFontShowsEveryCodePage437Code) {
    std::string path;
    // The path is kept for the failure message, since the font found depends on the machine.
    const PsfFont f = loadConsoleFont(&path);
    const Cp437Glyphs m = mapCp437(f);
    EXPECT_TRUE(m.missing.empty()) << path << " lacks " << m.missing.size() << " codes";
    // Distinct codes show distinct glyphs, apart from the blanks (0, 32 and 255).
    std::set<int> seen;
    // That leaves 253 codes; insert() reports false in its second member when an earlier code
    // already took the glyph.
    for (int code = 1; code < 255; ++code) {
        if (code == 32) continue;
        EXPECT_TRUE(seen.insert(m.glyph[code]).second) << "code " << code << " shares a glyph";
    }
    // The double line of the talk screen and the box corners have ink.
    for (int code : {205, 186, 201, 187, 200, 188, 196, 179, 218, 219}) {
        // A glyph can be distinct and still be blank, so the set pixels are counted as well.
        int ink = 0;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) ink += f.pixel(m.glyph[code], x, y);
        EXPECT_GT(ink, 0) << "code " << code;
    }
}

// VOXLINE_FONT may name anything: only a regular file is read. A FIFO is refused at once (no
// wait for a writer that never comes), and so are a folder and a device; the load is run in a
// child with a deadline and an address-space limit, so that a load that hangs or grows fails
// the test instead of holding it or taking the machine.
TEST(PsfFont, OnlyARegularFileIsReadAndNothingWaits) {
    testing::TempDir dir;
    const std::filesystem::path fifo = dir.path() / "font.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& p : {fifo, dir.path(), std::filesystem::path("/dev/zero"),
                                           std::filesystem::path("/dev/tty")}) {
        SCOPED_TRACE(p.string());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A bound that fails grows memory: the child may map 64 MiB more than it has.
            std::ifstream statm("/proc/self/statm");
            rlim_t pages = 0;
            statm >> pages;
            const rlim_t cap = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
            const rlimit limit{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit);
            try {
                PsfFont::load(p);
            } catch (const VoxlineError& e) {
                ::_exit(std::string(e.what()).find("it is not a regular file") == std::string::npos
                            ? 2
                            : 0);
            }
            ::_exit(1);
        }
        int status = -1;
        for (int i = 0; i < 500 && ::waitpid(child, &status, WNOHANG) == 0; ++i) ::usleep(10000);
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the load did not return within 5 s";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

}  // namespace
}  // namespace voxline::window
