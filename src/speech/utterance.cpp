#include "speech/utterance.hpp"

#include <chrono>

#include "app/key_reading.hpp"
#include "app/text_case.hpp"
#include "macros/recall_list.hpp"
#include "talk/status_line.hpp"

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

int demoWaitFor(std::size_t n) {
    return n < 70 ? 3 : (n < 140 ? 6 : 9);
}

void speakTalkLine(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    if (t.lineHasText == 1) scr.lineEnd();
    if (!s.demoMode) {
        sendUtterance(s, t.talkLine);
        scr.showCursor(false);
        if (t.macroListShown == 1) {
            t.cursorRow = std::min(t.cursorRow + 1, 15);
            t.cursorColumn = 1;
            closeRecallList(s);
            scr.showCursor(false);
        }
        if (t.cursorRow == 15) {
            scr.setWindow(15, 15);
            scr.clearWindow();
        }
        waitKeyRelease(s);
        return;
    }
    std::string shown = t.talkLine;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    scr.write("< " + toUpper(shown) + " >");
    if (t.lineHasText == 0) t.cursorRow -= 1;
    scr.showCursor(false);
    if (t.macroListShown == 1) {
        const int row = scr.cursorRow(), column = scr.cursorColumn();
        closeRecallList(s);
        scr.locate(row, column);  // the display stays where it was written
        scr.showCursor(false);
    }
    waitSecondsOrKey(s, t.demoWait);
    waitKeyRelease(s);
    if (t.cursorRow >= 15) {
        scr.setWindow(15, 15);
        scr.clearWindow();
    } else {
        scr.setWindow(std::max(t.cursorRow + 1, 1), 15);
        scr.clearWindow();
    }
    scr.showCursor(true);
}

}  // namespace voxline
