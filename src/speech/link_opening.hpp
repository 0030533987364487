// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the speech link by portSettingNumber, and the two screens of its failures.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Opens the setting named by portSettingNumber (nothing for an unknown number) and says where
// the program goes on: the rest of the start-up, or the configuration screen.
Entry openSpeechLink(Session& s);

// "Synthesizer not detected": shown when the synthesizer does not answer; leads to the port
// question.
Entry showSynthesizerNotDetected(Session& s);

// "wrong com port set": shown when the chosen port does not exist; leads to the configuration.
Entry showWrongComPort(Session& s, const std::string& osReason);

}  // namespace voxline
