// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one output connection to the speech synthesizer.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/voice/voice_settings.hpp"

namespace voxline {

struct PortSetting {
    int number = 0;     // 1 to 16
    int port = 1;       // COM1 or COM2
    int baud = 9600;    // 2400 or 9600
    char parity = 'n';  // 'n' none or 'e' even
    int dataBits = 8;   // 8 or 7
    int stopBits = 1;   // 1 or 2
    std::string text;   // "com1:9600,n,8,1"
};

// How an opening finished in the background: an empty reason once the link is open; otherwise
// why it could not open, and how many of the lines sent meanwhile were dropped unspoken.
struct OpeningOutcome {
    std::string reason;
    std::size_t linesNotSpoken = 0;
};

class SpeechLink {
  public:
    virtual ~SpeechLink() = default;
    // Throws DeviceUnavailable when the port does not exist, DeviceTimeout when the
    // synthesizer does not answer.
    virtual void open(const PortSetting& setting) = 0;
    // Opens as open() does, but a link whose opening waits on slow parts (the built-in voice: the
    // sound device and the engine) may go on with it in the background and return at once. It
    // counts as open meanwhile: what it is sent waits, and is spoken once the opening is done.
    virtual void openInBackground(const PortSetting& setting) { open(setting); }
    // After openInBackground: nothing while the opening is under way, then how it ended. A
    // link that failed is closed; one closed meanwhile has nothing to tell.
    virtual std::optional<OpeningOutcome> openingOutcome() { return OpeningOutcome{}; }
    // Sends every byte unchanged, NUL included, as one utterance. Throws DeviceTimeout.
    virtual void send(std::string_view bytes) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // A link that hands its bytes on in the background waits here up to `bound` for its
    // verdict on the last utterance: true once it was taken or the line was given up (check
    // then throws), false while the line may still be stalled.
    virtual bool settle(std::chrono::milliseconds /*bound*/) { return true; }
    // Throws the DeviceTimeout of a line given up after send returned; the link is closed.
    virtual void check() {}
    // The voice that speaks what the link is sent, in the form VOXLINE_VOICE takes, while the
    // link is open; empty for a hardware synthesizer, whose voice is its own.
    virtual std::string voiceName() const { return {}; }
    // The voices the link can be given, in the form VOXLINE_VOICE takes; none for a hardware
    // synthesizer.
    virtual std::vector<std::string> voiceNames() { return {}; }
    // From now on speaks in this voice, rate and volume: the empty text, or why it cannot (the
    // voice before stays). A link that is not open keeps them for its opening. A hardware
    // synthesizer has its own and ignores them.
    virtual std::string chooseVoice(const voice::VoiceSettings& /*settings*/) { return {}; }
    // Silences what is being said at once and drops what is queued; the link stays open. A
    // hardware synthesizer is sent nothing: no command to hush it is known to every model.
    virtual void stopSpeaking() {}
};

}  // namespace voxline
