// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key_reading.hpp"

namespace voxline {

namespace {
// Tells the keyboard the typomatic setting, and beeps once when a flood of keys overflowed
// the key queue, as a full keyboard buffer did.
void keepKeyboardInStep(Session& s) {
    s.io.keyboard.setTypomatic(s.settings.typomatic != "O");
    if (s.io.keyboard.takeOverflow()) s.io.speaker.beep();
}
}  // namespace

namespace {
std::string takeKeyWithClick(Session& s, std::string (Keyboard::*take)()) {
    keepKeyboardInStep(s);
    std::string k = (s.io.keyboard.*take)();
    keepKeyboardInStep(s);
    if (!k.empty()) tones::keyClick(s);
    return k;
}
}  // namespace

std::string pollKey(Session& s) {
    return takeKeyWithClick(s, &Keyboard::readKey);
}

std::string takeQueuedKey(Session& s) {
    return takeKeyWithClick(s, &Keyboard::takeQueuedKey);
}

std::string waitKey(Session& s) {
    keepKeyboardInStep(s);
    std::string k = s.io.keyboard.readKeyWaiting();
    keepKeyboardInStep(s);
    tones::keyClick(s);
    return k;
}

std::string waitNewKey(Session& s, bool click) {
    Keyboard& kb = s.io.keyboard;
    keepKeyboardInStep(s);
    std::string k = kb.readKeyWaitingAfter(kb.keyMark());
    keepKeyboardInStep(s);
    if (click) tones::keyClick(s);
    return k;
}

void waitKeyRelease(Session& s) {
    keepKeyboardInStep(s);
    s.io.keyboard.waitKeyRelease(s.settings.typomatic == "O");
}

void waitSecondsOrKey(Session& s, int seconds) {
    keepKeyboardInStep(s);
    s.io.keyboard.waitKeyOrTimeout(seconds * 1000);
}

}  // namespace voxline
