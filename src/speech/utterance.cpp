// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/utterance.hpp"

#include <chrono>

#include "core/row25_notice.hpp"

namespace voxline {

namespace {

// How often the keyboard is looked at while the link judges the line.
constexpr std::chrono::milliseconds verdictSlice{20};

// A link that writes in the background judges the line within about a second: the handshake
// that does not come, a device that takes nothing. Meanwhile the keyboard is still read, so that
// a stop signal is answered, and F10 ends the wait, so that the program quits whatever the line
// does. The other keys stay queued; when the line is given up they go with the time-out screen.
void awaitLinkVerdict(Session& s) {
    const std::string f10 = extendedKey(scan::F10);
    while (!s.io.link.settle(verdictSlice)) {
        if (s.io.keyboard.keyQueued(f10)) return;
    }
    s.io.link.check();
}

}  // namespace

void sendUtterance(Session& s, const std::string& text) {
    if (!s.io.link.isOpen()) {
        s.io.speaker.beep();
        showRow25Notice(s, "No synthesizer port open - F1 then F2 to set one");
        return;
    }
    s.io.link.send(text + "\r");
    awaitLinkVerdict(s);
}

}  // namespace voxline
