// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the macro menu and the corrected-words menu share in the lower rows: the frame, the key
// reading of their loops, the typed fields and the texts they speak or show.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Row 25 with the menu's keys, and rows 19 to 24 framed by double lines with the title on row
// 19 at column 10. Leaves the status colours, the cursor hidden and the window rows 19 to 24.
void drawMenuFrame(Session& s, std::string_view title);
// Services the menu traps (they only beep or toggle Caps Lock), reads a key without waiting
// and arms the traps again. "" when no key is waiting.
std::string readMenuKey(Session& s);
// Sleeps until a key is typed or a trap fires.
void waitMenuInput(Session& s);
// Clears the menu rows 19 to 24 and sets the talk colours, on every way out of a menu.
void clearMenuWindow(Session& s);

// A typed field: from its first column on its first row to column 79 of its last row. Nothing
// is ever written at column 80, so a field never makes the screen wrap or scroll, and a full
// row goes on at column 1 of the next row of the field.
struct TypedField {
    int firstRow;
    int firstColumn;
    int lastRow;
};
// Makes room for one more character at the cursor; false when the field is full.
bool roomInField(TextScreen& scr, const TypedField& f);
// True when the cursor stands after the last column of the field's last row.
bool fieldFull(const TextScreen& scr, const TypedField& f);
bool atFieldStart(const TextScreen& scr, const TypedField& f);
// Writes one character at the cursor, on the next row of the field when the row is full;
// nothing when the field is full.
void echoInField(TextScreen& scr, const TypedField& f, char c);
// Echoes a typed letter as the menus show letters: small, or capitals while capitalsOn is on.
void echoLetter(const Session& s, TextScreen& scr, const TypedField& f, char letter);
// Moves the cursor one column on without writing; false when the field is full.
bool stepInField(TextScreen& scr, const TypedField& f);
// Erases the character before the cursor and puts the cursor on it; nothing at the start.
void eraseInField(TextScreen& scr, const TypedField& f);
// How many characters the field holds.
int fieldCapacity(const TypedField& f);

// Writes as much of the text as fits between the cursor and column 80 of its row.
void writeInRow(TextScreen& scr, std::string_view text);
// Writes the text from the cursor on, row after row, up to column 80 of lastRow; what does not
// fit by then is cut. The screen never scrolls. Returns the first row below the text.
int writeWithin(TextScreen& scr, std::string_view text, int lastRow);
// Shows a text that checks what was typed (the phrase or spelling in capitals) so that it is
// seen whole: after the cursor when it fits there by lastRow, else in place of the typed text
// from fieldRow on (the text holds it again), and over the rows above down to earliestRow only
// when it needs them. Returns the first row below it, for the question that follows.
int showWhole(TextScreen& scr, std::string_view text, int fieldRow, int earliestRow, int lastRow);
// " < TEXT > " as the demonstration mode shows a text in place of sending it: in capitals,
// trailing blanks removed.
std::string demoShown(std::string_view text);

// The list cannot take another entry: beep, one line at the cursor saying so with the number of
// entries held, and a key to go on. `kind` is "Macro" or "Word", `plural` "macros" or "words".
void showListFull(Session& s, const char* kind, const char* plural, std::size_t count,
                  std::size_t capacity);

}  // namespace voxline
