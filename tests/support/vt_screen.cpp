// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/vt_screen.hpp"

#include <algorithm>
#include <stdexcept>

namespace voxline::testing {

namespace {

// ANSI colour order (red, green, yellow...) to PC colour numbers (blue, green, cyan, red...).
constexpr int pcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Takes the shortest form for the value: U+2588 is below 0x10000 and becomes E2 96 88.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Makes control bytes visible in error messages: 0x07 becomes "^G". The cast keeps bytes from 0x80
// up, which may be negative as char, out of that branch.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == '\x1b')
            out += "ESC";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "^" + std::string(1, c + '@');
        else
            out += c;
    }
    return out;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    grid_.assign(static_cast<std::size_t>(rows * columns), VtCell{});
}

// Only the grid, the cursor's limits and the pending wrap change. Colours, modes, counters and a
// half-read sequence carry over.
void VtScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    grid_.assign(static_cast<std::size_t>(rows * columns), VtCell{});
    row_ = std::min(row_, rows_);
    column_ = std::min(column_, columns_);
    wrapPending_ = false;
}

const VtCell& VtScreen::cell(int row, int column) const {
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        throw std::out_of_range("VtScreen::cell outside the grid");
    return grid_[(row - 1) * columns_ + (column - 1)];
}

std::string VtScreen::rowText(int row) const {
    std::string s;
    for (int c = 1; c <= columns_; ++c) appendUtf8(s, cell(row, c).ch);
    return s;
}

// In a 100x30 grid the offsets are 10 and 2, so row 1 is read from grid row 3, columns 11 to 90.
// Where this falls outside the grid, cell throws.
std::string VtScreen::screenRowText(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) appendUtf8(s, cell(screenTop() + row, screenLeft() + c).ch);
    return s;
}

std::string VtScreen::dump() const {
    std::string s;
    for (int r = 1; r <= rows_; ++r) s += rowText(r) + "\n";
    return s;
}

void VtScreen::error(const std::string& what) {
    errors_.push_back(what);
}

// The parser's state lives in members, so a sequence or a UTF-8 character may be split between two
// calls at any byte.
void VtScreen::feed(std::string_view bytes) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Ground:
                ground(b);
                break;
            case State::Escape:
                if (b == '[') {
                    state_ = State::Csi;
                    seq_.clear();
                } else if (b == ']') {
                    state_ = State::Osc;
                    seq_.clear();
                } else {
                    error("ESC " + printable(std::string(1, c)));
                    state_ = State::Ground;
                }
                break;
            case State::Csi:
                // Bytes 0x40 to 0x7E end the sequence and choose its action; 0x20 to 0x3F are
                // collected for it. Any other byte drops the sequence with an error.
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::Ground;
                    csi(static_cast<char>(b));
                } else if (b >= 0x20 && b <= 0x3F) {
                    seq_ += c;
                } else {
                    error("broken CSI " + printable(seq_ + c));
                    state_ = State::Ground;
                }
                break;
            case State::Osc:
                // Ended by BEL or by ESC \ (the ESC is kept until its backslash comes).
                if (b == 0x07 || (b == '\\' && !seq_.empty() && seq_.back() == '\x1b')) {
                    // The ESC of the two-byte ending was collected as if it were text, so it is
                    // taken off before the body is used.
                    if (b == '\\') seq_.pop_back();
                    state_ = State::Ground;
                    osc(seq_);
                } else if (seq_.size() < 256) {
                    seq_ += c;
                }
                break;
            case State::Utf8:
                if ((b & 0xC0) != 0x80) {
                    error("broken UTF-8");
                    state_ = State::Ground;
                    // The byte that broke the character is handled again as a fresh one, so an ESC
                    // there still starts its sequence.
                    ground(b);
                    break;
                }
                // Each byte adds six bits: E2 96 88 goes from 0x02 to 0x96 to 0x2588, and the
                // count then reaches 0 and the glyph is written.
                codePoint_ = (codePoint_ << 6) | (b & 0x3F);
                if (--continuation_ == 0) {
                    state_ = State::Ground;
                    put(codePoint_);
                }
                break;
        }
    }
}

void VtScreen::ground(unsigned char b) {
    if (b == 0x1b) {
        state_ = State::Escape;
    } else if (b == '\a') {
        ++bells_;
    } else if (b == '\r') {
        column_ = 1;
        wrapPending_ = false;
    } else if (b == '\n') {
        // Keeps the column, so a program must send a carriage return as well to start at column 1.
        lineFeed();
    } else if (b < 0x20 || b == 0x7f) {
        error("control byte " + std::to_string(b));
    } else if (b < 0x80) {
        put(b);
    } else if ((b & 0xE0) == 0xC0) {
        // The lead byte gives the number of continuation bytes and the topmost bits. Stray
        // continuation bytes and those from 0xF8 up match none of the three patterns and are
        // errors.
        codePoint_ = b & 0x1F, continuation_ = 1, state_ = State::Utf8;
    } else if ((b & 0xF0) == 0xE0) {
        codePoint_ = b & 0x0F, continuation_ = 2, state_ = State::Utf8;
    } else if ((b & 0xF8) == 0xF0) {
        codePoint_ = b & 0x07, continuation_ = 3, state_ = State::Utf8;
    } else {
        error("invalid UTF-8 byte " + std::to_string(b));
    }
}

void VtScreen::lineFeed() {
    wrapPending_ = false;
    if (row_ < rows_) {
        ++row_;
        return;
    }
    // On the last row the grid scrolls: the rotation moves the top row to the bottom, where it is
    // blanked in the current background.
    std::rotate(grid_.begin(), grid_.begin() + columns_, grid_.end());
    std::fill(grid_.end() - columns_, grid_.end(), VtCell{U' ', -1, bg_});
}

// Writing in the last column leaves the cursor there and only notes a wrap, which the next glyph
// carries out. So a full bottom row does not scroll until more text comes. A carriage return, line
// feed or cursor position cancels the wrap. Each code point takes one cell.
void VtScreen::put(char32_t ch) {
    if (wrapPending_) {
        column_ = 1;
        lineFeed();
    }
    at(row_, column_) = VtCell{ch, fg_, bg_};
    // Kept apart from the grid, so a test also sees glyphs that were later overwritten, erased or
    // scrolled away.
    printed_ += ch;
    if (column_ == columns_) {
        wrapPending_ = true;
    } else {
        ++column_;
    }
}

// Erases in reading order with both ends included: from (2, 5) to (4, 3) clears row 2 from column
// 5, all of row 3 and row 4 up to column 3. The cursor stays where it is.
void VtScreen::erase(int fromRow, int fromColumn, int toRow, int toColumn) {
    for (int r = fromRow; r <= toRow; ++r) {
        const int first = r == fromRow ? fromColumn : 1;
        const int last = r == toRow ? toColumn : columns_;
        for (int c = first; c <= last; ++c) at(r, c) = VtCell{U' ', -1, bg_};
    }
}

void VtScreen::csi(char final) {
    const std::string text = "CSI " + seq_ + final;
    char marker = 0;
    std::string body = seq_;
    // The marker is split off because it changes the meaning of the final letter: "u" pushes after
    // ">", pops after "<" and asks after "?".
    if (!body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '=')) {
        marker = body[0];
        body.erase(0, 1);
    }
    std::vector<int> p;
    std::string digits;
    bool bad = false;
    // Runs one step past the end so that the last parameter is stored too. A parameter left out
    // becomes -1: "5;;7" gives 5, -1, 7, and an empty body gives a single -1. So p is never empty,
    // and p[0] can be read below.
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ';') {
            p.push_back(digits.empty() ? -1 : std::stoi(digits));
            digits.clear();
        } else if (body[i] >= '0' && body[i] <= '9') {
            digits += body[i];
        } else {
            bad = true;
        }
    }
    if (bad) return error("unexpected " + printable(text));
    // Missing and zero parameters both take the default, so "CSI H" goes to row 1, column 1, and
    // "CSI ;5H" to row 1, column 5.
    auto param = [&](std::size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
    if (marker == 0 && final == 'z') {
        // A mark that tests write beside the program's output; it changes nothing.
    } else if (marker == 0 && (final == 'H' || final == 'f')) {
        // A position outside the grid is moved to its edge, which keeps the cursor valid for at().
        row_ = std::clamp(param(0, 1), 1, rows_);
        column_ = std::clamp(param(1, 1), 1, columns_);
        wrapPending_ = false;
    } else if (marker == 0 && final == 'm') {
        sgr(p);
    } else if (marker == 0 && final == 'J') {
        const int mode = p[0] < 0 ? 0 : p[0];
        if (mode == 0)
            erase(row_, column_, rows_, columns_);
        else if (mode == 1)
            erase(1, 1, row_, column_);
        else if (mode == 2)
            erase(1, 1, rows_, columns_);
        else
            error("unexpected " + printable(text));
    } else if (marker == 0 && final == 'K') {
        const int mode = p[0] < 0 ? 0 : p[0];
        if (mode == 0)
            erase(row_, column_, row_, columns_);
        else if (mode == 1)
            erase(row_, 1, row_, column_);
        else if (mode == 2)
            erase(row_, 1, row_, columns_);
        else
            error("unexpected " + printable(text));
    } else if (marker == '?' && (final == 'h' || final == 'l') && p.size() == 1 && p[0] == 25) {
        // The mode must stand alone: "?25;1004h" has two parameters and ends as an error.
        cursorVisible_ = final == 'h';
    } else if (marker == '?' && (final == 'h' || final == 'l') && p.size() == 1 && p[0] == 1004) {
        focusReports_ = final == 'h';
    } else if (marker == '?' && (final == 'h' || final == 'l') && p.size() == 1 && p[0] == 1049) {
        alternate_ = final == 'h';
        // Both entering and leaving clear the grid; the earlier screen is not kept or brought
        // back. The cursor and colours stay.
        grid_.assign(grid_.size(), VtCell{});
    } else if (marker == '>' && final == 'u' && p.size() == 1 && p[0] >= 0) {
        kittyFlags_.push_back(p[0]);
    } else if (marker == '<' && final == 'u') {
        // Pops one entry unless a count is given, and stops quietly when the stack is empty.
        for (int n = param(0, 1); n > 0 && !kittyFlags_.empty(); --n) kittyFlags_.pop_back();
    } else if (marker == '?' && final == 'u' && p.size() == 1 && p[0] < 0) {
        // Queries are only counted and no answer is produced, so a test that needs one must supply
        // it.
        ++kittyQueries_;
    } else if (marker == 0 && final == 'c' && p.size() == 1 && p[0] <= 0) {
        ++deviceQueries_;
    } else {
        error("unexpected " + printable(text));
    }
}

void VtScreen::osc(const std::string& body) {
    if (body.rfind("12;", 0) == 0)
        cursorColour_ = body.substr(3);
    else if (body == "112")
        cursorColour_.clear();
    else
        error("unexpected OSC " + printable(body));
}

// Applies the values in order: "0;97;44" resets, then sets foreground 7 + 8 = 15 and background 1.
// A bare "CSI m" arrives as -1 and resets as well. Other attributes, such as bold (1), are errors.
void VtScreen::sgr(const std::vector<int>& p) {
    for (int v : p) {
        if (v <= 0)
            fg_ = bg_ = -1;
        else if (v >= 30 && v <= 37)
            fg_ = pcFromAnsi[v - 30];
        else if (v >= 90 && v <= 97)
            fg_ = pcFromAnsi[v - 90] + 8;
        else if (v == 39)
            fg_ = -1;
        else if (v >= 40 && v <= 47)
            bg_ = pcFromAnsi[v - 40];
        else if (v >= 100 && v <= 107)
            bg_ = pcFromAnsi[v - 100] + 8;
        else if (v == 49)
            bg_ = -1;
        else
            error("unexpected SGR " + std::to_string(v));
    }
}

}  // namespace voxline::testing
