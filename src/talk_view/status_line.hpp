// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Row 25, the fixed line of key names, and row 24, the memo bar in its three forms.
#include "core/session.hpp"

namespace voxline {

void drawStatusLine(Session& s);
void drawSaveMemoBar(Session& s);   // no memo: " <HOME>-Save memo "
void drawMemoSavedBar(Session& s);  // a memo is stored: " Memo saved <HOME>-Retrieve "
void drawMemoBar(Session& s);       // the memo is shown: HOME saves, DEL deletes

}  // namespace voxline
