// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/menu_frame.hpp"

#include <algorithm>

#include "core/key_reading.hpp"
#include "core/key_traps.hpp"
#include "core/text_case.hpp"

namespace voxline {

namespace {
constexpr int lastColumn = TextScreen::columns - 1;  // a field's last column
}

// Row 25 gets a window of its own first, so that clearing it and then rows 19 to 24 leaves the
// rows above untouched.
void drawMenuFrame(Session& s, std::string_view title) {
    TextScreen& scr = s.io.screen;
    const Colours& c = s.colours;
    const std::string doubleLine(TextScreen::columns, '\xCD');
    scr.setWindow(25, 25);
    scr.setColours(c.statusForeColour, c.statusBackColour);
    scr.clearWindow();
    scr.locate(25, 1);
    std::string keyLine = "  <Esc>-Return     <F1>-Help";
    // Padded to the full width so that the status colours cover the whole row.
    keyLine.resize(TextScreen::columns, ' ');
    scr.write(keyLine);
    scr.setWindow(19, 24);
    scr.clearWindow();
    scr.showCursor(false);
    scr.locate(19, 1);
    scr.write(doubleLine);
    scr.locate(19, 10);
    // Written after the double line, which would otherwise cover it.
    scr.write(title);
    scr.locate(24, 1);
    scr.write(doubleLine);
}

std::string readMenuKey(Session& s) {
    // Done before the poll, so a Caps Lock press already waiting changes capitalsOn before the key
    // is returned and echoed.
    serviceMenuTraps(s);
    std::string key = pollKey(s);
    armMenuKeyTraps(s);
    // The stop key is answered here for every prompt of the menus, which say phrases and words
    // to be heard: the voice falls silent, and the prompt sees no key.
    if (key == extendedKey(stopKey)) {
        s.io.link.stopSpeaking();
        return {};
    }
    return key;
}

void waitMenuInput(Session& s) {
    s.io.keyboard.waitForInput();
}

void clearMenuWindow(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(19, 24);
    scr.clearWindow();
}

int fieldCapacity(const TypedField& f) {
    // A field from column 10 on one row holds 79 - 10 + 1 = 70 characters; each further row adds
    // 79.
    return (lastColumn - f.firstColumn + 1) + (f.lastRow - f.firstRow) * lastColumn;
}

// Not a pure test: on a full row above the last it moves the cursor to column 1 of the next row.
// Use fieldFull to ask without moving.
bool roomInField(TextScreen& scr, const TypedField& f) {
    if (scr.cursorColumn() <= lastColumn) return true;
    if (scr.cursorRow() >= f.lastRow) return false;
    scr.locate(scr.cursorRow() + 1, 1);
    return true;
}

bool fieldFull(const TextScreen& scr, const TypedField& f) {
    return scr.cursorColumn() > lastColumn && scr.cursorRow() >= f.lastRow;
}

bool atFieldStart(const TextScreen& scr, const TypedField& f) {
    return scr.cursorRow() <= f.firstRow && scr.cursorColumn() <= f.firstColumn;
}

void echoInField(TextScreen& scr, const TypedField& f, char c) {
    if (!roomInField(scr, f)) return;
    scr.write(std::string_view(&c, 1));
}

void echoLetter(const Session& s, TextScreen& scr, const TypedField& f, char letter) {
    const std::string one(1, letter);
    // The case functions work on strings, hence the one-letter string and the [0].
    echoInField(scr, f, (s.shift.capitalsOn == 1 ? toUpper(one) : toLower(one))[0]);
}

bool stepInField(TextScreen& scr, const TypedField& f) {
    if (!roomInField(scr, f)) return false;
    scr.locate(scr.cursorRow(), scr.cursorColumn() + 1);
    return true;
}

void eraseInField(TextScreen& scr, const TypedField& f) {
    if (atFieldStart(scr, f)) return;
    int row = scr.cursorRow(), col = scr.cursorColumn();
    // Column 80 stands in for "after column 79", so the steps below erase column 79 of the row
    // above. A full last row needs no such step, as its cursor already stands at 80.
    if (col == 1) {
        // The row was full: the character before the cursor is the last one of the row above.
        --row;
        col = TextScreen::columns;
    }
    scr.locate(row, col - 1);
    scr.write(" ");
    // Writing the blank moved the cursor on, so it is put back.
    scr.locate(row, col - 1);
}

void writeInRow(TextScreen& scr, std::string_view text) {
    const int room = TextScreen::columns - scr.cursorColumn() + 1;
    // From column 71 there is room for 10 characters. The max keeps a negative room from turning
    // into a huge unsigned length.
    scr.write(text.substr(0, static_cast<std::size_t>(std::max(room, 0))));
}

int writeWithin(TextScreen& scr, std::string_view text, int lastRow) {
    for (char c : text) {
        // The move to the next row is made here, before the next character, so the screen never
        // has to wrap by itself.
        if (scr.wrapPending()) {
            if (scr.cursorRow() >= lastRow) break;
            scr.locate(scr.cursorRow() + 1, 1);
        }
        scr.write(std::string_view(&c, 1));
    }
    return scr.cursorRow() + 1;
}

int showWhole(TextScreen& scr, std::string_view text, int fieldRow, int earliestRow, int lastRow) {
    // With a wrap pending the cursor's row counts as 0. From column 61 on row 22 with lastRow 23,
    // the room is 20 + 80 = 100.
    const int room = (TextScreen::columns - scr.cursorColumn() + 1) * !scr.wrapPending() +
                     (lastRow - scr.cursorRow()) * TextScreen::columns;
    if (static_cast<int>(text.size()) > room) {
        // Over the typed text from its first row, and the rows above it only when it needs them.
        const int rowsNeeded =
            (static_cast<int>(text.size()) + TextScreen::columns - 1) / TextScreen::columns;
        // A text of 101 characters needs 2 rows; with lastRow 23 it could start on row 22, but
        // with fieldRow 21 it starts on 21, to cover the typed text. A longer one starts higher,
        // down to earliestRow.
        const int first = std::min(fieldRow, std::max(earliestRow, lastRow - rowsNeeded + 1));
        // Blanks every row first, so no typed text shows beyond the end of a shorter last row.
        for (int r = first; r <= lastRow; ++r) {
            scr.locate(r, 1);
            scr.write(std::string(TextScreen::columns, ' '));
        }
        scr.locate(first, 1);
    }
    return writeWithin(scr, text, lastRow);
}

std::string demoShown(std::string_view text) {
    std::string t(text);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return " < " + toUpper(t) + " >";
}

void showListFull(Session& s, const char* kind, const char* plural, std::size_t count,
                  std::size_t capacity) {
    TextScreen& scr = s.io.screen;
    s.io.speaker.beep();
    std::string line =
        std::string(kind) + " list full - it holds " + std::to_string(count) + " " + plural;
    if (count > capacity) line += ", more than " + std::to_string(capacity);
    line += "  (Press any key)";
    scr.lineEnd();
    // Cut at column 80, so a long message cannot run on to the next row.
    writeInRow(scr, line);
    waitKeyRelease(s);
    // Takes only a key pressed from now on, so keys typed ahead cannot dismiss the message unseen.
    waitNewKey(s);
}

}  // namespace voxline
