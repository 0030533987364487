// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/time_display.hpp"

#include <algorithm>

#include "core/key_reading.hpp"

namespace voxline {

namespace {
// Shows the time of day on the separator row, then puts the row and the talk cursor back. timeKey
// moves the window to row 16, showTime writes what timeText makes of the clock and waits, and
// timeKey then restores the cursor from the position held in the talk state.
std::string twoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// A number as the clock text writes it: one leading blank.
std::string withBlank(int n) {
    return " " + std::to_string(n);
}
}  // namespace

std::string timeText(int hours, int minutes) {
    const std::string mm = twoDigits(minutes);
    if (hours >= 13) return " " + withBlank(hours - 12) + ":" + mm + " pm ";
    if (hours == 12) return " 12:" + mm + " pm ";
    if (hours >= 1) return " " + twoDigits(hours) + ":" + mm + " am ";
    return " " + withBlank(12) + ":" + mm + " am ";
}

void showTime(Session& s) {
    const TimeOfDay now = s.io.clock.timeOfDay();
    s.io.screen.write(timeText(std::clamp(now.hours, 0, 23), std::clamp(now.minutes, 0, 59)));
    waitKeyRelease(s);
    waitSecondsOrKey(s, 7);
}

void timeKey(Session& s) {
    TextScreen& scr = s.io.screen;
    TalkState& t = s.talk;
    if (t.wordListShown == 1 || t.macroListShown == 1) {
        s.io.speaker.beep();
        return;
    }
    scr.setWindow(16, 16);
    scr.locate(16, 36);
    scr.showCursor(false);
    showTime(s);
    scr.setColours(s.colours.listColour, s.colours.backColour);
    scr.locate(16, 36);
    // The longest time text has 11 characters, as in "  12:10 am ", so 13 cover it whole.
    scr.write(std::string(13, '\xCD'));
    scr.setColours(s.colours.textColour, s.colours.backColour);
    // Capped so that a cursor row past 15 does not put the window's top below its bottom.
    scr.setWindow(std::min(t.cursorRow, 15), 15);
    scr.locate(t.cursorRow, t.cursorColumn);
    scr.showCursor(true);
}

}  // namespace voxline
