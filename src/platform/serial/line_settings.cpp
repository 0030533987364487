// SPDX-License-Identifier: GPL-3.0-or-later
// Raw, output-only line settings, written out flag by flag so that nothing is left to a
// library's idea of "raw".
#include "platform/serial/line_settings.hpp"

namespace voxline {

void applyPortSetting(termios& t, const PortSetting& s) {
    // Input: the synthesizer's replies are not wanted; nothing may be translated or trigger
    // software flow control, and no break or parity error may become a signal.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK | IMAXBEL);
    t.c_iflag |= IGNPAR;
    // Output: every byte unchanged; above all no CR to CR LF and no LF to CR LF.
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL | ONOCR | ONLRET | OFILL);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);

    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CREAD);
    t.c_cflag |= (s.dataBits == 7) ? CS7 : CS8;
    if (s.parity == 'e') t.c_cflag |= PARENB;  // even: PARODD stays off
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    // The receiver stays off: unread replies would otherwise fill the input buffer, and the
    // kernel would then drop RTS to throttle the synthesizer.
    t.c_cflag |= CLOCAL | CRTSCTS;

    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speedFor(s.baud));
    cfsetospeed(&t, speedFor(s.baud));
}

std::string settingRefused(const termios& applied, const PortSetting& s, bool frameMatters) {
    if (cfgetospeed(&applied) != speedFor(s.baud))
        return "the device does not take " + std::to_string(s.baud) + " baud";
    if ((applied.c_oflag & OPOST) != 0 || (applied.c_lflag & (ICANON | ECHO | ISIG)) != 0 ||
        (applied.c_iflag & (IXON | ICRNL | ISTRIP)) != 0)
        return "the device does not take raw output";
    if ((applied.c_cflag & CRTSCTS) == 0) return "the device does not take hardware handshake";
    if (!frameMatters) return "";
    const bool even = (applied.c_cflag & PARENB) != 0 && (applied.c_cflag & PARODD) == 0;
    const bool parityOff = (applied.c_cflag & PARENB) == 0;
    const tcflag_t size = (s.dataBits == 7) ? CS7 : CS8;
    if ((applied.c_cflag & CSIZE) != size || (s.parity == 'e' ? !even : !parityOff) ||
        ((applied.c_cflag & CSTOPB) != 0) != (s.stopBits == 2))
        return "the device does not take " + std::to_string(s.dataBits) +
               (s.parity == 'e' ? "E" : "N") + std::to_string(s.stopBits) + " framing";
    return "";
}

speed_t speedFor(int baud) {
    return baud == 2400 ? B2400 : B9600;
}

int bitsPerCharacter(const PortSetting& s) {
    return 1 + s.dataBits + (s.parity == 'e' ? 1 : 0) + s.stopBits;
}

std::chrono::milliseconds serialTime(std::size_t bytes, const PortSetting& s) {
    const long long bits = static_cast<long long>(bytes) * bitsPerCharacter(s);
    const long long baud = s.baud > 0 ? s.baud : 9600;
    return std::chrono::milliseconds((bits * 1000 + baud - 1) / baud);
}

}  // namespace voxline
