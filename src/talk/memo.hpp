// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The memo: one saved line that HOME saves and brings back and DEL deletes. It lives in the
// settings and so survives from one run to the next.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// HOME: saves the line as the memo, or brings the stored memo back onto the screen.
void homeKey(Session& s);
// DEL: deletes the memo shown, or with none stored clears the text area and the line; refused
// with the beep while a memo is stored. Returns the entry to go on at.
Entry delKey(Session& s);

// Row 24 for the memo's state: " <HOME>-Save memo " or " Memo saved <HOME>-Retrieve "; while
// the memo is shown the bar drawn when it was retrieved stays.
void drawMemoStateBar(Session& s);

// Keeps the line texts as the memo and clears the text area.
void saveMemo(Session& s);
// Writes the memo at the top of the text area and makes its texts the line's, so that typing
// adds to it. clearArea false keeps the text area as it is (the way back from the help).
void showMemo(Session& s, bool clearArea = true);
void deleteMemo(Session& s);

// The text with its trailing blanks and blank markers removed and one blank added.
std::string memoForm(std::string text);

}  // namespace voxline
