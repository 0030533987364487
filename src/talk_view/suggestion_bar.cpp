// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/suggestion_bar.hpp"

namespace voxline {

const char* barCaption(const Prediction& p) {
    if (p.forgetNext) return "Forget ";
    if (p.undoable) return "F12-Undo ";
    return "";
}

namespace {

// The cells of the bar: what each column shows, and whether it is a key glyph or a caption,
// drawn in the status colours, or a word, in the colours of the double line.
struct BarCell {
    char ch;
    bool marked;
};

// Whether row 24 shows the key glyph at column and the word after it.
bool showsAt(const TextScreen& scr, int column, char glyph, const std::string& word) {
    if (column + static_cast<int>(word.size()) > suggestionColumns) return false;
    if (scr.cell(24, column).ch != static_cast<std::uint8_t>(glyph)) return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (scr.cell(24, column + 1 + static_cast<int>(k)).ch != static_cast<std::uint8_t>(word[k]))
            return false;
    return true;
}

// The bar's cells, each word one double line after the word before it; with now, a word that
// row 24 shows already stays at its column, double lines filling the room before it, as long
// as the bar fits so: a word that stays is then not written again.
std::vector<BarCell> barCells(const std::vector<std::string>& words, const char* caption,
                              const TextScreen* now = nullptr) {
    std::vector<BarCell> cells;
    for (const char* c = caption; *c; ++c) cells.push_back({*c, true});
    bool first = true;
    for (std::size_t i = 0; i < words.size() && i < suggestionKeys.size(); ++i) {
        if (words[i].empty()) continue;  // a slot without a word takes no room
        const char glyph = suggestionKeys[i].label;
        if (!first) cells.push_back({'\xCD', false});
        first = false;
        if (now != nullptr) {
            // The glyph's column on row 24 now, if it stands after the room taken so far.
            for (int col = static_cast<int>(cells.size()) + 1; col <= suggestionColumns; ++col)
                if (showsAt(*now, col, glyph, words[i])) {
                    cells.resize(static_cast<std::size_t>(col - 1), BarCell{'\xCD', false});
                    break;
                }
        }
        cells.push_back({glyph, true});
        for (char c : words[i]) cells.push_back({c, false});
    }
    if (now != nullptr && cells.size() > suggestionColumns) return barCells(words, caption);
    cells.resize(suggestionColumns, BarCell{'\xCD', false});
    return cells;
}
}  // namespace

std::vector<std::string> suggestionsThatFit(const std::vector<std::string>& words,
                                            const char* caption) {
    std::vector<std::string> out;
    std::size_t used = std::string(caption).size();
    for (const std::string& w : words) {
        const std::size_t need = (out.empty() ? 0 : 1) + 1 + w.size();
        if (out.size() >= suggestionKeys.size() || used + need > suggestionColumns) break;
        used += need;
        out.push_back(w);
    }
    return out;
}

void drawSuggestions(Session& s, const std::vector<std::string>& words) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    const int top = scr.windowTop(), bottom = scr.windowBottom();
    const int row = scr.cursorRow(), column = scr.cursorColumn();
    const int fg = scr.foreground(), bg = scr.background();
    scr.setWindow(24, 24);
    int col = 1;
    for (const BarCell& cell : barCells(words, barCaption(s.prediction), &scr)) {
        scr.locate(24, col++);
        if (cell.marked)
            scr.setColours(c.statusForeColour, c.statusBackColour);
        else
            scr.setColours(c.listColour, c.backColour);
        scr.write(std::string(1, cell.ch));
    }
    scr.setWindow(top, bottom);
    scr.setColours(fg, bg);
    scr.locate(row, column);
}

bool suggestionsShown(const Session& s, const std::vector<std::string>& words) {
    const TextScreen& scr = s.io.screen;
    const std::vector<BarCell> cells = barCells(words, barCaption(s.prediction), &scr);
    for (int col = 1; col <= suggestionColumns; ++col)
        if (scr.cell(24, col).ch != static_cast<std::uint8_t>(cells[col - 1].ch)) return false;
    return true;
}

}  // namespace voxline
