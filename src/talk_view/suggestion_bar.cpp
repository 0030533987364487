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

char suggestionLabel(const Session& s, std::size_t slot) {
    if (s.takenSuggestion && s.takenSuggestion->slot == slot) return '\x10';  // the pointer
    if (s.settings.hand != "L") return suggestionKeys[slot].label;
    return slot == 0 ? leftHandKey : static_cast<char>('1' + slot);
}

namespace {

// The cells of the bar: what each column shows, and whether it is a key glyph or a caption,
// drawn in the status colours, or a word, in the colours of the double line.
struct BarCell {
    char ch;
    bool marked;
};

std::vector<BarCell> barCells(const Session& s, const std::vector<std::string>& words) {
    std::vector<BarCell> cells;
    const char* caption = barCaption(s);
    for (const char* c = caption; *c; ++c) cells.push_back({*c, true});
    for (std::size_t i = 0; i < words.size() && i < suggestionKeys.size(); ++i) {
        if (i > 0) cells.push_back({'\xCD', false});
        cells.push_back({suggestionLabel(s, i), true});
        for (char c : words[i]) cells.push_back({c, false});
    }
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
    for (const BarCell& cell : barCells(s, words)) {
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
    const std::vector<BarCell> cells = barCells(s, words);
    for (int col = 1; col <= suggestionColumns; ++col)
        if (scr.cell(24, col).ch != static_cast<std::uint8_t>(cells[col - 1].ch)) return false;
    return true;
}

}  // namespace voxline
