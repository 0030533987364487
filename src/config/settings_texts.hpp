#pragma once
// The serial-port description the configuration screen shows, derived from the port answers.
#include "app/session.hpp"

namespace voxline {

// Fills the five port texts from the port answers; an answer not given yet leaves its text.
void makeSettingsTexts(Session& s);

}  // namespace voxline
