/*
 * Carries the port answers over into the texts on display; they are copied as they stand, except
 * the baud rate.
 */
#include "config/settings_texts.hpp"

namespace voxline {

void makeSettingsTexts(Session& s) {
    const PortAnswers& a = s.portAnswers;
    SettingsTexts& t = s.settingsTexts;
    if (!a.comAnswer.empty()) t.port = a.comAnswer;
    // The answer is a single key, so it is spelled out here.
    if (a.baudAnswer == "2") t.baud = "2400";
    if (a.baudAnswer == "9") t.baud = "9600";
    if (!a.parityAnswer.empty()) t.parity = a.parityAnswer;
    if (!a.dataBitsAnswer.empty()) t.dataBits = a.dataBitsAnswer;
    if (!a.stopBitsAnswer.empty()) t.stopBits = a.stopBitsAnswer;
}

}  // namespace voxline
