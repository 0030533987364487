/*
 * Reads the session's keyboard for the screens and sounds the key click for a key read; the waits
 * for a release or a timeout make no click.
 */
#include "app/key_reading.hpp"

namespace voxline {

std::string pollKey(Session& s) {
    std::string k = s.io.keyboard.readKey();
    if (!k.empty()) tones::keyClick(s);
    return k;
}

std::string waitKey(Session& s) {
    std::string k = s.io.keyboard.readKeyWaiting();
    tones::keyClick(s);
    return k;
}

std::string waitNewKey(Session& s) {
    Keyboard& kb = s.io.keyboard;
    // The mark is taken before the wait begins.
    std::string k = kb.readKeyWaitingAfter(kb.keyMark());
    tones::keyClick(s);
    return k;
}

void waitKeyRelease(Session& s) {
    s.io.keyboard.waitKeyRelease(s.settings.typomatic == "O");
}

void waitSecondsOrKey(Session& s, int seconds) {
    s.io.keyboard.waitKeyOrTimeout(seconds * 1000);
}

}  // namespace voxline
