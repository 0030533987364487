// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/port_dialog.hpp"

#include <string>

#include "core/key_reading.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {

namespace {

struct Accepted {
    char key;
    const char* answer;
};

struct Question {
    const char* prompt;
    Accepted accepted[4];  // unused places have key 0
    const char* byEnter;
    std::string PortAnswers::*answer;
};

const Question portQuestion{
    "com 1 or 2 = ", {{'1', "1"}, {'2', "2"}}, "1", &PortAnswers::comAnswer};
const Question baudQuestion{
    "Baud 2-2400,9-9600 = ", {{'2', "2"}, {'9', "9"}}, "9", &PortAnswers::baudAnswer};
const Question parityQuestion{"Parity n-none,e-even = ",
                              {{'n', "n"}, {'N', "n"}, {'e', "e"}, {'E', "e"}},
                              "n",
                              &PortAnswers::parityAnswer};
const Question dataBitsQuestion{
    "Data bits 7 or 8 = ", {{'7', "7"}, {'8', "8"}}, "8", &PortAnswers::dataBitsAnswer};
const Question stopBitsQuestion{
    "Stop bits 1 or 2 = ", {{'1', "1"}, {'2', "2"}}, "1", &PortAnswers::stopBitsAnswer};

// Reads keys until one answers the question; false on ESC. The prompt is already shown.
bool ask(Session& s, const Question& q) {
    TextScreen& scr = s.io.screen;
    for (;;) {
        const std::string key = waitKey(s);
        if (key == keys::Esc) return false;
        if (key == keys::Enter) {
            scr.write(q.byEnter);
            scr.lineEnd();
            s.portAnswers.*q.answer = q.byEnter;
            return true;
        }
        if (key.size() == 1) {
            for (const Accepted& a : q.accepted) {
                if (a.key != 0 && key[0] == a.key) {
                    scr.write(key);  // the echo is the key as typed
                    scr.lineEnd();
                    s.portAnswers.*q.answer = a.answer;
                    return true;
                }
            }
        }
        s.io.speaker.beep();
        waitKeyRelease(s);
    }
}

Entry abandon(Session& s) {
    // The talk screen draws rows 16 to 25 again, but row 15 belongs to the talk area: the box's
    // border and the questions are taken off it first.
    TextScreen& scr = s.io.screen;
    scr.setColours(s.colours.textColour, s.colours.backColour);
    scr.setWindow(15, 23);
    scr.clearWindow();
    if (s.memo.memoShown == 1) drawMemoBar(s);
    return Entry::ResumeTalkScreen;
}

}  // namespace

void portNumberFromAnswers(Session& s) {
    const PortAnswers& a = s.portAnswers;
    const bool none8 = a.parityAnswer == "n" && a.dataBitsAnswer == "8";
    const bool even7 = a.parityAnswer == "e" && a.dataBitsAnswer == "7";
    if (!none8 && !even7) return;
    const int number = 1 + (a.comAnswer == "2" ? 1 : 0) + (a.stopBitsAnswer == "2" ? 2 : 0) +
                       (even7 ? 4 : 0) + (a.baudAnswer == "9" ? 8 : 0);
    s.settings.portSettingNumber = std::to_string(number);
}

Entry runPortDialog(Session& s) {
    TextScreen& scr = s.io.screen;
    // Each line is written over the box from column 1; line ends move down one row.
    scr.locate(18, 1);
    scr.write("Default values = <ENTER> ");
    scr.lineEnd();
    scr.showCursor(true);
    scr.locate(19, 1);
    auto prompted = [&](const Question& q) {
        scr.write(q.prompt);
        return ask(s, q);
    };
    if (!prompted(portQuestion) || !prompted(baudQuestion) || !prompted(parityQuestion))
        return abandon(s);
    if (s.portAnswers.parityAnswer == "e") {
        if (!prompted(dataBitsQuestion)) return abandon(s);
    } else {
        s.portAnswers.dataBitsAnswer = "8";
        scr.write("Data bits = 8");
        scr.lineEnd();
    }
    if (!prompted(stopBitsQuestion)) return abandon(s);
    portNumberFromAnswers(s);
    return Entry::OpenSpeechLink;
}

}  // namespace voxline
