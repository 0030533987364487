// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech link over a serial port (termios), or over a file standing in for the device.
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/utterance_writer.hpp"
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
    // Queues the bytes, exactly as given, for the link's writer and returns at once; a file
    // standing in takes them before the call returns. Throws DeviceTimeout, and closes the
    // link, when the writer has given the line up since the last call (no handshake within a
    // second, a device that took nothing for a second, or one that went away), or when its
    // queue is full.
    void send(std::string_view bytes) override;
    bool settle(std::chrono::milliseconds bound) override;
    void check() override;
    // Lets what is queued go out while the line carries it, for at most closeBound in all and
    // a second past the last byte taken, discards the rest and closes; idempotent.
    void close() override;
    static constexpr std::chrono::seconds closeBound{5};
    bool isOpen() const override { return fd_ >= 0; }

    // The device path of the open link; empty while closed.
    const std::string& devicePath() const { return path_; }
    // True while the link writes to a file (or other non-terminal) instead of a serial port.
    bool isStandIn() const { return isOpen() && !terminal_; }

  private:
    // Closes without waiting for queued output, then throws DeviceTimeout with this text.
    [[noreturn]] void failSend(const std::string& why);
    void closeNow();

    std::unique_ptr<UtteranceWriter> writer_;  // for every device but a regular file
    int fd_ = -1;
    bool terminal_ = false;
    bool modemLines_ = false;  // the device reports DSR and CTS
    PortSetting setting_;
    std::string path_;
};

}  // namespace voxline
