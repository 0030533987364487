// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/terminal_renderer.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"

namespace voxline::terminal {

namespace {

constexpr int screenRows = TextScreen::rows;
constexpr int screenColumns = TextScreen::columns;

// Rewriting a few unchanged cells costs less than a cursor move.
constexpr int maxBridge = 3;

// PC colour numbers run blue-green-red; ANSI numbers run red-green-blue.
constexpr int ansiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int sgrForeground(int pc) {
    return (pc < 8 ? 30 : 90) + ansiOf[pc & 7];
}
int sgrBackground(int pc) {
    return (pc < 8 ? 40 : 100) + ansiOf[pc & 7];
}

// Joins two words that must stay on one row ("60 x 24"); a blank once wrapped.
constexpr char glue = '\x1f';

std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(i, end - i);
        i = end + 1;
        while (static_cast<int>(word.size()) > width) {  // a word wider than the terminal
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (line.empty()) {
            line = word;
        } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
            line += ' ' + word;
        } else {
            lines.push_back(std::exchange(line, word));
        }
    }
    if (!line.empty()) lines.push_back(line);
    for (std::string& l : lines) std::replace(l.begin(), l.end(), glue, ' ');
    return lines;
}

}  // namespace

std::string tooSmallMessage(int rows, int columns) {
    const std::string g(1, glue);
    return "VOXLINE needs a terminal of at least " + std::to_string(screenColumns) + g +
           "columns and " + std::to_string(screenRows) + g + "rows. This one has " +
           std::to_string(columns) + g + "x" + g + std::to_string(rows) +
           ". Please make it larger.";
}

void TerminalRenderer::resize(int rows, int columns) {
    rows_ = std::max(rows, 1);
    columns_ = std::max(columns, 1);
    invalidate();
}

void TerminalRenderer::invalidate() {
    full_ = true;
    messageShown_ = false;
}

void TerminalRenderer::moveTo(std::string& out, int row, int column) {
    if (row == row_ && column == column_) return;
    jumped_ = true;
    out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
    row_ = row;
    column_ = column;
}

void TerminalRenderer::setConsoleStyle(const ConsoleStyle& style) {
    console_ = style;
    invalidate();
}

void TerminalRenderer::setColours(std::string& out, int fg, int bg) {
    if (fg == fg_ && bg == bg_) return;
    if (console_) {
        // fg_ and bg_ keep the screen's pair: the drawn one follows from it.
        const std::uint8_t pair = console_->colours[(fg & 15) | (bg & 15) << 4];
        const int drawnFg = pair & 15, drawnBg = pair >> 4;
        // Intensity, then the colours of the PC numbers as ANSI ones; the background dim.
        out += drawnFg >= 8 ? "\x1b[1;" : "\x1b[22;";
        out += std::to_string(30 + ansiOf[drawnFg & 7]) + ';' +
               std::to_string(40 + ansiOf[drawnBg & 7]) + 'm';
        fg_ = fg;
        bg_ = bg;
        return;
    }
    out += "\x1b[";
    if (fg != fg_) out += std::to_string(sgrForeground(fg));
    if (fg != fg_ && bg != bg_) out += ';';
    if (bg != bg_) out += std::to_string(sgrBackground(bg));
    out += 'm';
    fg_ = fg;
    bg_ = bg;
}

void TerminalRenderer::putGlyph(std::string& out, std::uint8_t ch) {
    out += Cp437::utf8(console_ ? console_->glyphs[ch] : ch);
    // At the right edge the terminal holds a pending wrap; where it stands then is its own affair.
    if (column_ >= columns_) {
        row_ = column_ = -1;
    } else {
        ++column_;
    }
}

// Clears the whole terminal in its default colours and writes the message, wrapped to fit.
void TerminalRenderer::drawMessage(std::string& out) {
    out += "\x1b[0m\x1b[?25l\x1b[2J";
    fg_ = bg_ = row_ = column_ = -1;
    cursorShown_ = 0;
    const std::vector<std::string> lines = wrapWords(tooSmallMessage(rows_, columns_), columns_);
    const int first = std::max(1, (rows_ - static_cast<int>(lines.size())) / 2 + 1);
    for (int i = 0; i < static_cast<int>(lines.size()) && first + i <= rows_; ++i) {
        const int width = static_cast<int>(lines[i].size());
        moveTo(out, first + i, std::max(1, (columns_ - width) / 2 + 1));
        out += lines[i];
        row_ = column_ = -1;
    }
}

void TerminalRenderer::paintBorder(std::string& out, int colour) {
    border_ = colour;
    if (rows_ == screenRows && columns_ == screenColumns) return;  // no room around the screen
    auto blanks = [&](int row, int column, int count) {
        if (count <= 0) return;
        setColours(out, fg_ < 0 ? 7 : fg_, colour);
        moveTo(out, row, column);
        out.append(static_cast<std::size_t>(count), ' ');
        row_ = column_ = -1;
    };
    const int t = top(), l = left();
    const int right = columns_ - l - screenColumns;
    for (int row = 1; row <= rows_; ++row) {
        if (row <= t || row > t + screenRows) {
            blanks(row, 1, columns_);
        } else {
            blanks(row, 1, l);
            blanks(row, l + screenColumns + 1, right);
        }
    }
}

void TerminalRenderer::drawCells(std::string& out, const TextScreen& screen, bool all) {
    const int t = top(), l = left();
    const bool anyRow = all || drawnFrom_ != &screen;
    for (int r = 1; r <= screenRows; ++r) {
        if (!anyRow && screen.rowStamp(r) <= drawnChanges_) continue;
        for (int c = 1; c <= screenColumns; ++c) {
            const Cell& want = screen.cell(r, c);
            Cell& have = shown_[(r - 1) * screenColumns + (c - 1)];
            if (!all && want == have) continue;
            const int termRow = t + r, termColumn = l + c;
            // Close a short gap on the same row by rewriting the cells in it, when they need no
            // colour change; otherwise move the cursor.
            const int gap = termColumn - column_;
            if (row_ == termRow && gap > 0 && gap <= maxBridge) {
                bool sameColours = true;
                for (int g = c - gap; g < c; ++g) {
                    const Cell& between = screen.cell(r, g);
                    sameColours = sameColours && between.fg == fg_ && between.bg == bg_;
                }
                if (sameColours) {
                    for (int g = c - gap; g < c; ++g) putGlyph(out, screen.cell(r, g).ch);
                }
            }
            moveTo(out, termRow, termColumn);
            setColours(out, want.fg, want.bg);
            putGlyph(out, want.ch);
            have = want;
        }
    }
    drawnFrom_ = &screen;
    drawnChanges_ = screen.cellChanges();
}

std::string TerminalRenderer::update(const TextScreen& screen) {
    std::string out;
    if (tooSmall()) {
        if (!messageShown_) drawMessage(out);
        messageShown_ = true;
        full_ = true;
        return out;
    }
    const bool all = full_;
    std::string body;
    jumped_ = false;
    if (all) {
        body += "\x1b[0m\x1b[2J";
        fg_ = bg_ = row_ = column_ = border_ = -1;
    }
    if (screen.border() != border_) paintBorder(body, screen.border());
    drawCells(body, screen, all);
    full_ = false;
    // Keep the cursor out of sight while it is moved about to draw cells; glyphs written
    // where it stands go out alone, as the terminal shows typed text itself.
    if (!body.empty() && (all || jumped_) && cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    out += body;
    if (screen.cursorVisible()) {
        moveTo(out, top() + screen.cursorRow(), left() + screen.cursorColumn());
        if (cursorShown_ != 1) out += "\x1b[?25h";
        cursorShown_ = 1;
    } else if (cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    return out;
}

}  // namespace voxline::terminal
