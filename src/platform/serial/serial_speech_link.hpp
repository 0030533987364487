#pragma once
// The speech link over a serial port (termios), or over a file standing in for the device.
#include <string>
#include <string_view>

#include "platform/speech_link.hpp"

namespace voxline {

class SerialSpeechLink : public SpeechLink {
  public:
    SerialSpeechLink() = default;
    SerialSpeechLink(const SerialSpeechLink&) = delete;
    SerialSpeechLink& operator=(const SerialSpeechLink&) = delete;
    ~SerialSpeechLink() override;

    // Opens the device of the setting's port (devicePathForPort), sets the line up and waits
    // up to 10 s for data-set-ready. A path that is not a terminal is written to as a file.
    // Throws DeviceUnavailable (no such device, no permission, no UART) or DeviceTimeout.
    void open(const PortSetting& setting) override;
    // Writes the bytes exactly as given within a deadline. Throws DeviceTimeout when the
    // synthesizer does not take them in time or the device goes away; the link is then closed.
    void send(std::string_view bytes) override;
    // Lets queued output drain for a bounded time, discards the rest and closes; idempotent.
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }

    // The device path of the open link; empty while closed.
    const std::string& devicePath() const { return path_; }
    // True while the link writes to a file (or other non-terminal) instead of a serial port.
    bool isStandIn() const { return isOpen() && !terminal_; }

  private:
    // Closes without waiting for queued output, then throws DeviceTimeout with this text.
    [[noreturn]] void failSend(const std::string& why);
    void closeNow();

    int fd_ = -1;
    bool terminal_ = false;
    bool modemLines_ = false;  // the device reports DSR and CTS
    PortSetting setting_;
    std::string path_;
};

}  // namespace voxline
