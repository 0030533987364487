// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/port_settings.hpp"

#include <charconv>

namespace voxline {

// Decodes a setting number into serial parameters, one bit of number - 1 for each two-way choice,
// so that 1 to 16 cover each combination once. portSettingByNumber checks no range; portSettingFor
// does so for text before it calls it.
PortSetting portSettingByNumber(int number) {
    // number = 1 + (1 for COM2) + (2 for two stop bits) + (4 for 7E) + (8 for 9600 baud)
    const int bits = number - 1;
    PortSetting s;
    s.number = number;
    s.port = (bits & 1) ? 2 : 1;
    s.stopBits = (bits & 2) ? 2 : 1;
    const bool even = (bits & 4) != 0;
    s.parity = even ? 'e' : 'n';
    s.dataBits = even ? 7 : 8;
    s.baud = (bits & 8) ? 9600 : 2400;
    // Number 16 has all four bits set and gives "com2:9600,e,7,2".
    s.text = "com" + std::to_string(s.port) + ":" + std::to_string(s.baud) + "," + s.parity + "," +
             std::to_string(s.dataBits) + "," + std::to_string(s.stopBits);
    return s;
}

std::optional<PortSetting> portSettingFor(std::string_view text) {
    if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops without an error at a character that is no digit, so the end test is what
    // refuses "1x".
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 16)
        return std::nullopt;
    return portSettingByNumber(n);
}

PortAnswers portAnswersFor(const PortSetting& s) {
    return PortAnswers{std::to_string(s.port), s.baud == 2400 ? "2" : "9", std::string(1, s.parity),
                       std::to_string(s.dataBits), std::to_string(s.stopBits)};
}

}  // namespace voxline
