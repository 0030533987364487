// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The key routines every screen shares: reading with the feedback click, and the
// typomatic-off wait.
#include <cstdint>
#include <string>

#include "core/session.hpp"
#include "platform/key_event.hpp"

namespace voxline {

// Tones of the program (frequency in Hz, duration in clock ticks of 1/18.2 second).
namespace tones {
inline void keyClick(Session& s) {
    if (s.beepFlag == 1) s.io.speaker.click(600, 0.2);
}
inline void spaceClick(Session& s) {
    if (s.beepFlag == 1) s.io.speaker.click(1500, 0.2);
}
inline void recognitionTone(Session& s) {
    s.io.speaker.tone(2500, 0.4);
}
}  // namespace tones

// The key clicks follow the feedback setting: "1" Silent, "2" Beep; any other value leaves them
// as they were. Called wherever the settings are read or changed, so that every screen clicks
// as the configuration box says, whichever screen comes first.
inline void deriveBeepFlag(Session& s) {
    if (s.settings.feedback == "1") s.beepFlag = 0;
    if (s.settings.feedback == "2") s.beepFlag = 1;
}

// The stop key: PAUSE silences the voice at once and drops what is queued. It is one key, no
// chord, with no other job on any screen and the same whichever hand the settings name; the
// window, the console and a terminal with the kitty keyboard protocol deliver it.
constexpr std::uint8_t stopKey = scan::Pause;

// One key without waiting ("" when none), with the click when a key was read.
std::string pollKey(Session& s);
// The same among the keys already queued, for a loop that sleeps in waitForInput() when none is.
std::string takeQueuedKey(Session& s);
// Waits for one key and takes it, with the click.
std::string waitKey(Session& s);
// Waits for a key pressed from now on and takes it, with the click unless `click` is false;
// keys typed before stay queued. For messages that must be seen before a key dismisses them.
std::string waitNewKey(Session& s, bool click = true);
// With typomatic "O", a held key counts once: its auto-repeats are dropped. Never waits.
void waitKeyRelease(Session& s);
// Waits up to the given seconds or until a key is pressed; the key stays queued.
void waitSecondsOrKey(Session& s, int seconds);

}  // namespace voxline
