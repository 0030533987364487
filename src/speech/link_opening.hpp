// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the speech link by portSettingNumber, and the two screens of its failures.
#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Opens the setting named by portSettingNumber (nothing for an unknown number) and says where
// the program goes on: the rest of the start-up, or the configuration screen. On the way to the
// talk screen a link may finish its opening in the background; its failure is then a late note.
Entry openSpeechLink(Session& s);

// The row 25 note of an opening that failed in the background, with what became of the lines
// sent meanwhile; empty when it did not fail.
std::string lateOpeningNote(const OpeningOutcome& outcome);

// "Synthesizer not detected": shown when the synthesizer does not answer; leads to the port
// question.
Entry showSynthesizerNotDetected(Session& s);

// "wrong com port set": shown when the chosen port does not exist; leads to the configuration.
Entry showWrongComPort(Session& s, const std::string& osReason);

}  // namespace voxline
