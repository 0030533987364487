// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk_view/suggestion_bar.hpp"

namespace voxline {

const char* barCaption(const Session& s) {
    const Prediction& p = s.prediction;
    if (p.forgetNext) return "Forget ";
    // In left-hand mode, with no letter typed, the recall Shift puts the word back too.
    if (p.undoable)
        return s.settings.hand == "L" && s.talk.currentWord.empty() ? "Shift-Undo " : "F12-Undo ";
    return "";
}

bool isLeftHandSuggestionKey(const Session& s, const std::string& key) {
    return key.size() == 1 && key[0] == leftHandKey && s.settings.hand == "L" && s.prediction.on &&
           s.shift.shiftNext == 0;
}

char suggestionLabel(const Session& s, const std::vector<std::string>& words, std::size_t slot) {
    if (s.takenSuggestion && s.takenSuggestion->slot == slot) return '\x10';  // the pointer
    if (s.settings.hand != "L") return suggestionKeys[slot].label;
    // The presses that reach the word: one for each word shown up to it, slots without one left
    // out.
    std::size_t presses = 0;
    for (std::size_t i = 0; i <= slot && i < words.size(); ++i)
        if (!words[i].empty()) ++presses;
    return presses <= 1 ? leftHandKey : static_cast<char>('0' + presses);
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
std::vector<BarCell> barCells(const Session& s, const std::vector<std::string>& words,
                              const TextScreen* now = nullptr) {
    std::vector<BarCell> cells;
    const char* caption = barCaption(s);
    for (const char* c = caption; *c; ++c) cells.push_back({*c, true});
    bool first = true;
    for (std::size_t i = 0; i < words.size() && i < suggestionKeys.size(); ++i) {
        if (words[i].empty()) continue;  // a slot without a word takes no room
        const char glyph = suggestionLabel(s, words, i);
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
    if (now != nullptr && cells.size() > suggestionColumns) return barCells(s, words);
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
    for (const BarCell& cell : barCells(s, words, &scr)) {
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
    const std::vector<BarCell> cells = barCells(s, words, &scr);
    for (int col = 1; col <= suggestionColumns; ++col)
        if (scr.cell(24, col).ch != static_cast<std::uint8_t>(cells[col - 1].ch)) return false;
    return true;
}

}  // namespace voxline
