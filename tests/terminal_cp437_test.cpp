// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.hpp"

namespace voxline::terminal {
namespace {

// Decodes exactly one UTF-8 character filling all of s; nothing when s is anything else.
std::optional<char32_t> decodeOne(std::string_view s) {
    if (s.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(s[0]);
    // The lead byte's high bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A stray
    // continuation byte (10xxxxxx) matches none and gets 0, which is rejected below.
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    if (length == 0 || s.size() != length) return std::nullopt;
    // The mask keeps the lead's payload bits, 0x0F for length 3. E2 8C 82 starts as 2, becomes
    // 0x8C, then 0x2302.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // below 0x80, so it is refused.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[length]) return std::nullopt;  // overlong
    return cp;
}

TEST(Cp437, KeyCodesShowAsTheirPcGlyphs) {
    const std::pair<int, const char*> rows[] = {
        {0, " "},        {1, "\u263A"},   {65, "A"},       {127, "\u2302"}, {179, "\u2502"},
        {196, "\u2500"}, {205, "\u2550"}, {219, "\u2588"}, {255, "\u00A0"},
    };
    for (const auto& [code, utf8] : rows)
        EXPECT_EQ(Cp437::utf8(static_cast<std::uint8_t>(code)), utf8) << "code " << code;
}

TEST(Cp437, EveryCodeIsOneGlyphAndTypedGlyphsMapBack) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        const auto cp = decodeOne(Cp437::utf8(c));
        // Must be fatal, since the lines below dereference cp.
        ASSERT_TRUE(cp.has_value()) << "code " << code << " is not one UTF-8 character";
        EXPECT_EQ(*cp, Cp437::codePoint(c)) << "code " << code;
        EXPECT_FALSE(*cp < 0x20 || *cp == 0x7F) << "code " << code << " would be a control";
        // Code 0 must stay out of the set, or code 32 would count as a repeat; the reverse lookup
        // can return only one of the two.
        if (code == 0) continue;  // the blank shares the space's glyph
        // Distinct glyphs are what make the reverse lookup below unambiguous.
        EXPECT_TRUE(seen.insert(*cp).second) << "code " << code << " repeats a glyph";
        EXPECT_EQ(Cp437::fromCodePoint(*cp), c) << "code " << code;
    }
    EXPECT_EQ(Cp437::fromCodePoint(U'\u20AC'), std::nullopt);  // the euro sign is not in it
}

}  // namespace
}  // namespace voxline::terminal
