// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recall list: the macros that begin with the letter just typed, shown under the cursor.
#include "core/session.hpp"
#include "platform/keyboard.hpp"

namespace voxline {

// Where the talk loop goes on after the recall Shift key.
enum class RecallOutcome { CarryOn, NextPass, EnterTalkScreen };

// The recall Shift key pressed alone: shows the list, or removes it when it is shown.
RecallOutcome toggleRecallList(Session& s, Trap trap);
// Lists, from the row below the saved cursor, every macro whose key begins with the word
// typed; only a word of one letter lists anything. The talk screen is entered again afterwards.
void showRecallList(Session& s);
// Draws the instant-talk list again in rows 16 to 23 and gives the talk window back.
void closeRecallList(Session& s);
// Blanks the list rows below the talk cursor, down to row 23, and closes the list.
void removeRecallList(Session& s);
// Blanks the list rows below the talk cursor and marks the list gone, for a screen that takes
// over the lower rows and leads back to a full talk-screen entry.
void dropRecallList(Session& s);
// Blanks the rows from the one below `row` down to row 23, in the talk colours.
void clearListRowsBelow(Session& s, int row);

}  // namespace voxline
