// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/port_speech_link.hpp"

#include "platform/errors.hpp"
#include "platform/serial/device_path.hpp"

namespace voxline {

// Each opening closes the previous link, picks one of the two by the port's device path, and keeps
// it in active_, through which send and close then pass.
SpeechLink& PortSpeechLink::linkFor(const PortSetting& setting) {
    return devicePathForPort(setting.port) == builtInVoice ? voice_ : serial_;
}

void PortSpeechLink::open(const PortSetting& setting) {
    close();
    SpeechLink& chosen = linkFor(setting);
    chosen.open(setting);
    // Reached only if open did not throw; after a failure active_ stays null and send throws
    // DeviceTimeout.
    active_ = &chosen;
}

void PortSpeechLink::openInBackground(const PortSetting& setting) {
    close();
    SpeechLink& chosen = linkFor(setting);
    chosen.openInBackground(setting);
    active_ = &chosen;
}

void PortSpeechLink::send(std::string_view bytes) {
    if (active_ == nullptr) throw DeviceTimeout("the speech link is not open");
    active_->send(bytes);
}

void PortSpeechLink::close() {
    if (active_ != nullptr) active_->close();
    active_ = nullptr;
}

}  // namespace voxline
