// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every voice this machine offers the program, in the form VOXLINE_VOICE takes.
#include <string>
#include <vector>

namespace voxline {

struct VoiceList {
    std::vector<std::string> names;  // espeak-ng's, flite's, then speech-dispatcher's
    std::vector<std::string> notes;  // a source that could not be asked, and why
};

// Every name and note is printable as it stands: a byte that would be a control code on a
// terminal (or any byte outside printable ASCII) is shown as \xNN.
VoiceList listVoices();
// The voices of the two engines inside the program alone: the speech service is not asked.
VoiceList listBuiltInVoices();

}  // namespace voxline
