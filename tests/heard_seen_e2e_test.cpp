// SPDX-License-Identifier: GPL-3.0-or-later
// What the listener hears is what the user sees: the real program on a pseudo-terminal with
// the default settings (key clicks on), its serial synthesizer a pseudo-terminal pair, and for
// each everyday correction, cleared screen and written form the rows shown and the bytes sent
// checked together.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/pty_pair.hpp"
#include "support/pty_process.hpp"
#include "support/required.hpp"
#include "support/test_files.hpp"

namespace voxline {
namespace {

using namespace std::string_literals;
using testing::crlfLines;
using testing::PtyOptions;
using testing::PtyProcess;
using testing::TempDir;

constexpr int waitMs = 10000;  // generous: only a failing test waits this long
constexpr auto lineWait = std::chrono::milliseconds(waitMs);

struct Step {
    std::string keys;     // in the test notation
    std::string shownBy;  // a text the screen shows once the keys are taken; empty: none
    std::string sent;     // every byte the synthesizer has received for the keys
};

struct Case {
    const char* name;
    std::vector<std::string> macros;  // Macro.Lst lines before the default macro T
    std::vector<std::string> words;   // Word.dic lines after the default WINE
    std::vector<Step> steps;
    std::vector<std::pair<int, std::string>> rows;  // the talk rows at the end
    std::vector<std::string> macroFile = {};        // Macro.Lst after F10; empty: unchanged
};

std::string trimmedRow(PtyProcess& p, int row) {
    std::string text = p.screen().rowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Fourteen lines spoken, so that the next line is typed on row 15 at the foot of the area.
std::vector<Step> fourteenLines() {
    std::vector<Step> steps;
    for (int i = 0; i < 14; ++i) steps.push_back({"yes<enter>", "", "yes \r"});
    return steps;
}

std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// Fourteen words: the last, at columns 66 to 69, is moved to the next row as its blank comes at
// column 70, and leaves 15 columns blank at the end of the first row.
const std::string fourteenWords = [] {
    std::string s;
    for (int i = 0; i < 14; ++i) s += "abcd ";
    return s;
}();
const std::string thirteenShown = "Abcd" + fourteenWords.substr(4, 60);

TEST(HeardSeen, TheRowsShownAndTheBytesSentAgree) {
    VOXLINE_REQUIRE(testing::PtyPair::socatAvailable(), "socat is not installed");
    const std::vector<Case> cases = {
        // Correcting a word that is already finished.
        {"a number corrected",
         {},
         {},
         {{"at 12 <bs><bs>3 pm<enter>", "", "at  thirteen  pm \r"}},
         {{1, "At 13 pm"}}},
        {"a corrected word corrected",
         {},
         {},
         {{"the wine <bs><bs>d is cold<enter>", "", "the wind is cold \r"}},
         {{1, "The wind is cold"}}},
        {"a macro with its own spoken form",
         {"SL", "Siobhan is late", "shivawn is late"},
         {},
         {{"sl <bs>r<enter>", "", "shivawn is later \r"}},
         {{1, "Siobhan is later"}}},
        // BACKSPACE where the screen has nothing of the line to remove: a beep, nothing lost.
        {"a row begun with DOWN",
         {},
         {},
         {{"hello <down><bs><bs>x<enter>", "", "hello x \r"}},
         {{1, "Hello"}, {2, "X"}}},
        {"a fresh row after ENTER",
         {},
         {},
         {{"hello<enter>", "", "hello \r"}, {"<bs><bs><enter>", "", "hello \r"}},
         {{1, "Hello"}, {2, ""}}},
        {"the row a word wrapped to",
         {},
         {},
         {{fourteenWords + "<bs><bs><bs><bs><bs><bs><bs>q<enter>", "",
           fourteenWords.substr(0, 65) + std::string(15, '\0') + "q \r"}},
         {{1, thirteenShown}, {2, "Q"}}},
        // Whatever covers the talk line gives it back.
        {"the corrected-words list shown and removed",
         {},
         {},
         {{"hello there w<lctrl>", "wine            wyne", ""},
          {"<lctrl>", "Instant Talk Keys", ""},
          {"ords ok<enter>", "", "hello there words ok \r"}},
         {{1, "Hello there words ok"}}},
        {"the help over row 15",
         {},
         {},
         then(fourteenLines(), {{"hello <f1>", "HELP MENU", ""},
                                {"<esc>", "Instant Talk Keys", ""},
                                {"ok<enter>", "", "hello ok \r"}}),
         {{13, "Yes"}, {14, "Hello ok"}, {15, ""}}},
        // ESC over the recall list clears what is shown and what would be spoken.
        {"ESC with the recall list shown",
         {},
         {},
         {{"hello there t<lshift>", "t      the", ""},
          {"<esc>", "Instant Talk Keys", ""},
          {"he end<enter>", "", "he end \r"}},
         {{1, "He end"}, {2, ""}}},
        // The written form keeps the digits; the number words are in the spoken form only.
        {"a memo with numbers",
         {},
         {},
         {{"room 45 at 12:30 <home>", "Memo saved", ""},
          {"<home>", "room 45 at 12:30", ""},
          {"<enter>", "", "room 4t5 at  twelve  thirty "s + '\0' + " \r"}},
         {{1, "room 45 at 12:30"}}},
        {"a macro phrase typed with a number",
         {},
         {},
         {{"tb<lalt>", "Enter Macro = tb", ""},
          {"<enter>", "Enter Phrase or word = ", ""},
          {"the 45 bus<enter>", "Sound OK (y/n)?", "the 4t5 bus \r"},
          {"y", "", ""},
          {"<esc>", "Instant Talk Keys", ""},
          {"tb<enter>", "", "the 4t5 bus \r"}},
         {{1, "The 45 bus"}},
         {"T", "the", "the", "TB", "the 45 bus", "the 4t5 bus"}},
        // The literal rules made good.
        {"an instant-talk key in the middle of a word",
         {"F2", "yes please", "yes please"},
         {},
         {{"hel<f2>", "", "yes please\r"}, {"lo<enter>", "", "hello \r"}},
         {{1, "Hello"}}},
        {"DOWN in the middle of a word",
         {},
         {},
         {{"hel<down>lo<enter>", "", "hel lo \r"}},
         {{1, "Hel"}, {2, "Lo"}}},
        {"signs and times",
         {},
         {"HAY", "hey"},
         {{"$5<enter>", "", "5 dollars \r"},
          {"50%<enter>", "", "fifty  percent \r"},
          {"#1<enter>", "", "number 1 \r"},
          {"10:00<enter>", "", " ten  o'clock \r"},
          {"10:05<enter>", "", " ten  oh 5 \r"},
          {"1st<enter>", "", "1st \r"},
          {"hay, bob<enter>", "", "hey, bob \r"}},
         {{1, "$5"},
          {2, "50%"},
          {3, "#1"},
          {4, "10:00"},
          {5, "10:05"},
          {6, "1st"},
          {7, "Hay, bob"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PtyPair com1;
        TempDir dir;
        testing::writeStandardFiles(dir.path());
        std::vector<std::string> macros = c.macros;
        for (const char* line : {"T", "the", "the"}) macros.push_back(line);
        std::vector<std::string> words = {"WINE", "wyne"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        testing::put(dir.path() / "Macro.Lst", crlfLines(macros));
        testing::put(dir.path() / "Word.dic", crlfLines(words));
        PtyOptions o;
        o.program = VOXLINE_BINARY;
        o.workDir = dir.path();
        o.terminal = testing::TerminalKind::Kitty;
        o.env = {{"VOXLINE_COM1", com1.devicePath()}};
        PtyProcess p(o);
        ASSERT_TRUE(p.waitForText("Instant Talk Keys", waitMs)) << p.screen().dump();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.keys);
            p.type(step.keys);
            if (!step.shownBy.empty()) {
                ASSERT_TRUE(p.waitForText(step.shownBy, waitMs)) << p.screen().dump();
            }
            EXPECT_EQ(com1.readFar(step.sent.size(), lineWait), step.sent);
            if (step.sent.empty()) {
                EXPECT_EQ(com1.readFarUntilQuiet(std::chrono::milliseconds(300)), "");
            }
        }
        // The last line is on the screen once the synthesizer has it, and nothing follows it.
        EXPECT_EQ(com1.readFarUntilQuiet(std::chrono::milliseconds(300)), "");
        const auto rowsShown = [&] {
            for (const auto& [row, text] : c.rows)
                if (trimmedRow(p, row) != text) return false;
            return true;
        };
        p.readUntil(rowsShown, waitMs);
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(trimmedRow(p, row), text) << "row " << row << "\n" << p.screen().dump();
        p.type("<f10>");
        EXPECT_TRUE(p.waitExit(waitMs));
        if (!c.macroFile.empty()) {
            EXPECT_EQ(testing::bytesOf(dir.path() / "Macro.Lst"), crlfLines(c.macroFile));
        }
    }
}

}  // namespace
}  // namespace voxline
