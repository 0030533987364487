#pragma once
// Sending one utterance to the synthesizer, and speaking the finished talk line.
#include <string>

#include "core/session.hpp"

namespace voxline {

// Writes the text and one carriage return to the link. With no link open the write is skipped:
// the user hears the beep and row 25 says how to open a port, until the next key.
void sendUtterance(Session& s, const std::string& text);

// Speaks the talk line at ENTER, or in the demonstration mode shows it between "< " and " >".
void speakTalkLine(Session& s);

// The seconds the demonstration display of a line of this length stays.
int demoWaitFor(std::size_t talkLineLength);

}  // namespace voxline
