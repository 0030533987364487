// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Forgetting the talk line, shared by every way that clears the talk text.
#include "core/session.hpp"

namespace voxline {

// Forgets the line: both line texts and their words, the word being typed, and the macro key
// last tried; the next letter is a capital. Every way that clears the talk text calls it, so
// that nothing the screen no longer shows is spoken or kept as the memo.
inline void forgetLine(TalkState& t) {
    t.currentWord.clear();
    t.talkLine.clear();
    t.finishedWords.clear();
    t.covered.reset();
    t.displayLine.clear();
    t.lastMacroKey.clear();
    t.capitaliseNext = 1;
}

}  // namespace voxline
