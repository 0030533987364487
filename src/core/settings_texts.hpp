// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts the configuration screen shows for the settings, derived from the settings and the
// port answers. Only a value that is known replaces a text; any other value leaves it as it was.
#include "core/session.hpp"

namespace voxline {

// Fills the five port texts from the port answers, and the typomatic text.
void makeSettingsTexts(Session& s);
// Fills the feedback, macro-menu and hand texts and the three colour marks.
void makeChoiceTexts(Session& s);

}  // namespace voxline
