// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small terminal emulator for tests: it understands exactly what the terminal front-end
// emits (cursor position, 16-colour SGR, UTF-8 text, cursor show/hide, erase, the alternate
// screen, kitty flag push/pop and the start-up queries) and rebuilds the grid from it. Anything
// else is recorded as an error, so that a test can insist there is none.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voxline::testing {

struct VtCell {
    char32_t ch = U' ';
    int fg = -1;  // PC colour number 0..15; -1 the terminal's default
    int bg = -1;
    bool operator==(const VtCell&) const = default;
};

class VtScreen {
  public:
    VtScreen(int rows, int columns);
    void feed(std::string_view bytes);
    // A new size; the contents are gone, as after a full redraw.
    void resize(int rows, int columns);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // Rows and columns count from 1.
    const VtCell& cell(int row, int column) const;
    // The row's glyphs in UTF-8.
    std::string rowText(int row) const;
    // A row of the 80x25 screen, where a front-end that centres it places it.
    std::string screenRowText(int row) const;
    int screenTop() const { return (rows_ - 25) / 2; }
    int screenLeft() const { return (columns_ - 80) / 2; }
    // The whole grid as text, one line per row, for failure messages.
    std::string dump() const;

    int cursorRow() const { return row_; }
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool alternateScreen() const { return alternate_; }
    // The kitty keyboard flags pushed and not yet popped, oldest first.
    const std::vector<int>& kittyFlags() const { return kittyFlags_; }
    int kittyQueries() const { return kittyQueries_; }
    // Focus reports (mode 1004) asked for and not switched off again.
    bool focusReports() const { return focusReports_; }
    // The cursor colour set with OSC 12 ("#rrggbb"); empty: the terminal's own.
    const std::string& cursorColour() const { return cursorColour_; }
    int deviceQueries() const { return deviceQueries_; }
    int bells() const { return bells_; }
    // Glyphs written since the last clearPrinted(), in order.
    const std::u32string& printed() const { return printed_; }
    void clearPrinted() { printed_.clear(); }
    const std::vector<std::string>& errors() const { return errors_; }

  private:
    enum class State : std::uint8_t { Ground, Escape, Csi, Osc, Utf8 };
    void osc(const std::string& body);
    void ground(unsigned char b);
    void csi(char final);
    void sgr(const std::vector<int>& p);
    void put(char32_t ch);
    void lineFeed();
    void erase(int fromRow, int fromColumn, int toRow, int toColumn);
    void error(const std::string& what);
    VtCell& at(int row, int column) { return grid_[(row - 1) * columns_ + (column - 1)]; }

    int rows_, columns_;
    std::vector<VtCell> grid_;
    int row_ = 1, column_ = 1;
    bool wrapPending_ = false;
    bool cursorVisible_ = true;
    bool alternate_ = false;
    bool focusReports_ = false;
    std::string cursorColour_;
    int fg_ = -1, bg_ = -1;
    std::vector<int> kittyFlags_;
    int kittyQueries_ = 0, deviceQueries_ = 0, bells_ = 0;
    std::u32string printed_;
    std::vector<std::string> errors_;
    State state_ = State::Ground;
    std::string seq_;
    char32_t codePoint_ = 0;
    int continuation_ = 0;
};

}  // namespace voxline::testing
