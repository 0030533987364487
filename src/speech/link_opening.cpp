// SPDX-License-Identifier: GPL-3.0-or-later
#include "speech/link_opening.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "core/key_reading.hpp"
#include "speech/port_settings.hpp"

namespace voxline {

std::string lateOpeningNote(const OpeningOutcome& outcome) {
    if (outcome.reason.empty()) return {};
    const std::size_t n = outcome.linesNotSpoken;
    const std::string lost = n == 0   ? ""
                             : n == 1 ? "Line not spoken, "
                                      : std::to_string(n) + " lines not spoken, ";
    return (lost.empty() ? "No voice: " : lost + "no voice: ") + outcome.reason;
}

Entry openSpeechLink(Session& s) {
    SpeechLink& link = s.io.link;
    if (link.isOpen()) link.close();
    if (auto setting = portSettingFor(s.settings.portSettingNumber)) {
        if (s.returnToConfiguration == 1) {
            // Chosen on the configuration screen: the user waits for the verdict.
            link.open(*setting);
        } else {
            // On the way to the talk screen, which does not wait for a slow opening: a voice
            // that cannot be had is told on row 25 when it is known.
            link.openInBackground(*setting);
            // One note for the latest opening only: one before it has nothing more to tell. It
            // goes before the other late notes: lines may wait on it.
            const std::uint64_t opening = ++s.backgroundOpenings;
            s.lateNotices.insert(
                s.lateNotices.begin(), [&s, &link, opening]() -> std::optional<std::string> {
                    if (opening != s.backgroundOpenings) return std::string();
                    const std::optional<OpeningOutcome> outcome = link.openingOutcome();
                    if (!outcome) return std::nullopt;
                    return lateOpeningNote(*outcome);
                });
        }
        s.portAnswers = portAnswersFor(*setting);
    }
    if (s.returnToConfiguration == 1) {
        TextScreen& scr = s.io.screen;
        scr.setWindow(15, 23);
        scr.clearWindow();
        scr.setWindow(1, 24);
        return Entry::RefreshConfigurationScreen;
    }
    return Entry::FinishStartup;
}

Entry showSynthesizerNotDetected(Session& s) {
    TextScreen& scr = s.io.screen;
    scr.setWindow(1, TextScreen::rows);
    scr.clearScreen();
    const char* lines[] = {"Synthesizer not detected", " Try the other com port ",
                           "or if you have no synthesizer", "  then type VOXLINE/S",
                           "    (Press any Key)"};
    for (int i = 0; i < 5; ++i) {
        scr.locate(10 + i, 28);
        scr.write(lines[i]);
    }
    s.settings.portConfirmed = 0;
    // Closed before the wait, so the port is not held while the user reads the message.
    s.io.link.close();
    waitKey(s);
    return Entry::PortQuestion;
}

Entry showWrongComPort(Session& s, const std::string& osReason) {
    TextScreen& scr = s.io.screen;
    scr.locate(24, 10);
    scr.write("wrong com port set - press <ENTER> to revise");
    scr.lineEnd();
    scr.write("Press any key to exit");
    scr.lineEnd();
    if (!osReason.empty()) {
        // The screen's own words cannot say why; the system's reason goes on a line of its own.
        scr.write(osReason.substr(0, TextScreen::columns - 1));
    }
    waitKey(s);
    if (s.returnToConfiguration == 0) {
        // Still in the start-up: what the loading left on the screen is no typed text.
        scr.setWindow(1, 14);
        scr.clearWindow();
    }
    return Entry::EnterConfigurationScreen;
}

}  // namespace voxline
