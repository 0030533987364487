// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/voice/spoken_pieces.hpp"

namespace voxline::voice {

namespace {

bool sentenceEnd(char c) {
    return c == '.' || c == '!' || c == '?';
}
bool clauseMark(char c) {
    return c == ',' || c == ';' || c == ':';
}
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
// A UTF-8 continuation byte: a cut before it would split a character.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The length of the next piece of text (not empty): all of it within the bound, or else the
// most it can be that ends at a sentence's end, a clause mark or a blank, in that order.
std::size_t nextPiece(std::string_view text) {
    if (text.size() <= maxSpokenPiece) return text.size();
    // A cut at i ends the piece with text[i - 1]; a mark ends a sentence or a clause only when
    // a blank follows it ("3.5" is no end).
    std::size_t clause = 0, lastBlank = 0;
    for (std::size_t i = maxSpokenPiece; i > 0; --i) {
        const char c = text[i - 1];
        const bool before = blank(text[i]);
        if (sentenceEnd(c) && before) return i;
        if (clause == 0 && clauseMark(c) && before) clause = i;
        if (lastBlank == 0 && blank(c)) lastBlank = i;
    }
    if (clause > 0) return clause;
    if (lastBlank > 0) return lastBlank;
    std::size_t cut = maxSpokenPiece;
    while (cut > 1 && continuation(text[cut])) --cut;
    return cut;
}

}  // namespace

std::vector<std::string_view> spokenPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::size_t n = nextPiece(text);
        pieces.push_back(text.substr(0, n));
        text.remove_prefix(n);
    }
    return pieces;
}

}  // namespace voxline::voice
