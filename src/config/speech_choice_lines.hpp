// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The voice, its rate and volume and prediction on the configuration screen: four lines on the
// free rows 19 to 22 beside the box, from column 56. UP and DOWN choose a line, LEFT and RIGHT
// change it, and each change of the voice speaks a short sample in what was chosen. A value
// that a variable of the environment holds for this run shows the variable's name and cannot
// be changed here. A hardware synthesizer has its own voice: only prediction is shown for it.
#include "core/session.hpp"

namespace voxline {

// The sample said at each step of the voice, its rate or its volume.
inline const char* const voiceSample = "This is my voice.";

void drawSpeechChoiceLines(Session& s);
// UP and DOWN: the line above or below; false (and the bell) at the end of the lines.
bool moveChoiceLine(Session& s, int step);
// LEFT (-1) and RIGHT (+1): the chosen line's value one step down or up; false (and the bell)
// where it cannot change.
bool stepChoice(Session& s, int step);

}  // namespace voxline
