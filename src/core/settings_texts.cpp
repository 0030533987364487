// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings_texts.hpp"

#include <string_view>

namespace voxline {

namespace {

// Turns stored setting values and port answers into the words of the configuration screen. Each
// table pairs a stored value with its shown form, and pick searches one table and writes only on
// an exact match. The two functions at the end read the settings and port answers of the Session
// and write the results to its settingsTexts and configTexts, so they have to run again before a
// changed value shows.
struct Choice {
    std::string_view stored;
    std::string_view shown;
};

// Sets text to the shown form of value when the value is one of the choices.
template <std::size_t N>
void pick(const Choice (&choices)[N], const std::string& value, std::string& text) {
    for (const Choice& c : choices) {
        if (value == c.stored) {
            text = c.shown;
            return;
        }
    }
}

const Choice comChoices[] = {{"1", "1"}, {"2", "2"}};
// The dialog's one-digit answer becomes the full rate: "9" is shown as 9600.
const Choice baudChoices[] = {{"2", "2400"}, {"9", "9600"}};
const Choice parityChoices[] = {{"n", "n"}, {"e", "e"}};
const Choice dataBitsChoices[] = {{"7", "7"}, {"8", "8"}};
const Choice stopBitsChoices[] = {{"1", "1"}, {"2", "2"}};
const Choice typomaticChoices[] = {{"O", "Off"}, {"N", "On"}};
const Choice feedbackChoices[] = {{"1", "Silent"}, {"2", "Beep"}};
const Choice macroMenuChoices[] = {{"0", "Quiet"}, {"1", "Vocal"}};
const Choice handChoices[] = {{"L", "Left"}, {"R", "Right"}};

}  // namespace

void makeSettingsTexts(Session& s) {
    const PortAnswers& a = s.portAnswers;
    SettingsTexts& t = s.settingsTexts;
    pick(comChoices, a.comAnswer, t.port);
    pick(baudChoices, a.baudAnswer, t.baud);
    pick(parityChoices, a.parityAnswer, t.parity);
    pick(dataBitsChoices, a.dataBitsAnswer, t.dataBits);
    pick(stopBitsChoices, a.stopBitsAnswer, t.stopBits);
    pick(typomaticChoices, s.settings.typomatic, s.configTexts.typomatic);
}

void makeChoiceTexts(Session& s) {
    ConfigTexts& t = s.configTexts;
    pick(feedbackChoices, s.settings.feedback, t.feedback);
    pick(macroMenuChoices, s.settings.macroMenuMode, t.macroMenu);
    pick(handChoices, s.settings.hand, t.hand);
    const int scheme = s.settings.colourScheme;
    // A known scheme fills its own mark and empties the other two, so 2 leaves only "White on
    // Blk." standing.
    if (scheme >= 1 && scheme <= 3) {
        t.colorMark = scheme == 1 ? colourSchemeName(1) : "";
        t.whiteOnBlackMark = scheme == 2 ? colourSchemeName(2) : "";
        t.blackOnWhiteMark = scheme == 3 ? colourSchemeName(3) : "";
    }
}

}  // namespace voxline
