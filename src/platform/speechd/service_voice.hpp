// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Choosing speech-dispatcher's module and voice, and listing what it has.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/speechd/ssip_connection.hpp"
#include "platform/voice/voice_settings.hpp"

namespace voxline::speechd {

// On a new connection: names the client, asks for the begin and end of each message, and sets
// the module, the voice, the rate and the volume. The empty text, or why the voice cannot be
// had. deadline() gives the bound of each command.
std::string chooseServiceVoice(SsipConnection& c, const voice::VoiceSettings& s,
                               const std::function<Deadline()>& deadline);

// Every module's voices in the form VOXLINE_VOICE takes ("speechd:espeak-ng:English"); a
// module without a voice list is named alone. Empty, with problem set, when the service
// cannot be reached. A name the variable would not take is left out and counted in problem,
// so no byte of the service's reaches a command line or the terminal unchecked. At most
// maxListedNames, within listingBound in all.
inline constexpr std::size_t maxListedNames = 64 * 1024;
inline constexpr std::chrono::seconds listingBound{10};
std::vector<std::string> serviceVoiceNames(std::string& problem);

// The service's rate (-100 to 100, 0 its normal pace) for words per minute (80 to 450, 175
// normal), and its volume (-100 to 100) for ours (0 to 200, 100 normal).
int serviceRate(int wordsPerMinute);
int serviceVolume(int volume);

}  // namespace voxline::speechd
