// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sixteen serial settings the synthesizer can be opened with, and the answers they give.
#include <optional>
#include <string>
#include <string_view>

#include "core/port_answers.hpp"
#include "platform/speech_link.hpp"

namespace voxline {

// The setting for "1" to "16" exactly; nothing for any other text.
std::optional<PortSetting> portSettingFor(std::string_view portSettingNumber);
PortSetting portSettingByNumber(int number);  // 1 to 16
PortAnswers portAnswersFor(const PortSetting& setting);

}  // namespace voxline
