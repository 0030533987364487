// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/port_dialog.hpp"

#include <gtest/gtest.h>

#include "support/config_rows.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::configRows;
using testing::ConfigValues;
using testing::crlfLines;
using testing::Headless;

// A run that has been here before, with the link open on setting 9.
struct Dialog : Headless {
    Dialog() { writeStandardFiles("1"); }
    // Rows 15 to 25 at full width, so that a comparison with configRows also catches leftovers
    // beside the text.
    std::vector<std::string> lower() const {
        std::vector<std::string> rows;
        for (int r = 15; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }
};

// The sixteen settings: the answers typed, the number and the setting opened.
struct PortCase {
    const char* keys;  // port, baud, parity, (data bits after "e"), stop bits
    const char* number;
    const char* setting;
};
// The number follows from the answers: the port digit, plus 2 for two stop bits, 4 for even parity
// and 8 for 9600 baud. So "29e72" gives 2 + 2 + 4 + 8 = 16 and "19n1" gives 1 + 8 = 9. Only the
// even cases hold a data bits key, as parity n settles 8 bits without asking.
const PortCase portCases[] = {
    {"12n1", "1", "com1:2400,n,8,1"},   {"22n1", "2", "com2:2400,n,8,1"},
    {"12n2", "3", "com1:2400,n,8,2"},   {"22n2", "4", "com2:2400,n,8,2"},
    {"12e71", "5", "com1:2400,e,7,1"},  {"22e71", "6", "com2:2400,e,7,1"},
    {"12e72", "7", "com1:2400,e,7,2"},  {"22e72", "8", "com2:2400,e,7,2"},
    {"19n1", "9", "com1:9600,n,8,1"},   {"29n1", "10", "com2:9600,n,8,1"},
    {"19n2", "11", "com1:9600,n,8,2"},  {"29n2", "12", "com2:9600,n,8,2"},
    {"19e71", "13", "com1:9600,e,7,1"}, {"29e71", "14", "com2:9600,e,7,1"},
    {"19e72", "15", "com1:9600,e,7,2"}, {"29e72", "16", "com2:9600,e,7,2"},
};

// "1,9600,n,8,1" from the setting text "com1:9600,n,8,1".
std::string portText(const std::string& setting) {
    // Character 3 is the port digit after "com"; from character 5 on, the text after the colon is
    // taken as it stands.
    return setting.substr(3, 1) + "," + setting.substr(5);
}

TEST(PortDialog, EveryCombinationOpensItsSetting) {
    for (const PortCase& c : portCases) {
        Dialog h;
        std::vector<std::string> rows;
        bool open = false;
        // The rows and the link's state are taken before ESC leaves the configuration screen;
        // after run they could no longer be seen there.
        h.type("<f1><f2><f2>").type(c.keys).probe([&] {
            rows = h.lower();
            open = h.link.isOpen();
        });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << c.keys;
        EXPECT_TRUE(open) << c.keys;
        EXPECT_EQ(h.session.settings.portSettingNumber, c.number) << c.keys;
        // The first opening is the one at start-up, the second the dialog's. The size is asserted
        // because opens[1] is read next.
        ASSERT_EQ(h.link.opens.size(), 2u) << c.keys;
        EXPECT_EQ(h.link.opens[1].text, c.setting) << c.keys;
        ConfigValues v;
        v.port = portText(c.setting);
        EXPECT_EQ(rows, configRows(v)) << c.keys;
        // The number goes into the settings file at F10.
        EXPECT_EQ(h.file("Voxline.cfg").substr(0, std::string(c.number).size() + 2),
                  std::string(c.number) + "\r\n");
    }
}

// Works on the answers alone, without keys or a run, so a failure here lies in the mapping and not
// in the dialog.
TEST(PortDialog, TheNumberFollowsTheAnswersAndEvenParityWith8BitsHasNone) {
    for (const PortCase& c : portCases) {
        Dialog h;
        const std::string k = c.keys;
        const bool even = k[2] == 'e';
        // A case with even parity has five characters and one without has four, so the stop bits
        // stand at index 4 or 3. "12e71" gives data bits 7 and stop bits 1; "12n2" gives the
        // implied 8 and then 2.
        h.session.portAnswers = {k.substr(0, 1), k.substr(1, 1), k.substr(2, 1), even ? "7" : "8",
                                 k.substr(even ? 4 : 3, 1)};
        portNumberFromAnswers(h.session);
        EXPECT_EQ(h.session.settings.portSettingNumber, c.number) << c.keys;
    }
    Dialog h;
    h.session.settings.portSettingNumber = "";
    // Neither set of answers is among the sixteen settings, where even parity goes with 7 data
    // bits and no parity with 8.
    for (PortAnswers a :
         {PortAnswers{"1", "9", "e", "8", "1"}, PortAnswers{"2", "2", "n", "7", "2"}}) {
        h.session.portAnswers = a;
        portNumberFromAnswers(h.session);
        EXPECT_EQ(h.session.settings.portSettingNumber, "");
    }
}

TEST(PortDialog, EnterTakesTheDefaultsAndEchoesThem) {
    Dialog h;
    std::vector<std::string> asked;
    // Three ENTERs answer port, baud and parity. The default parity n fills in the data bits as
    // well, so the stop bits question is already waiting when the rows are read.
    h.type("<f1><f2><f2><enter><enter><enter>").probe([&] {
        for (int r = 18; r <= 23; ++r) asked.push_back(h.text(r));
    });
    h.type("<enter><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    // Guards the indexing below. Only the start of each row is compared, up to the end of the
    // prompt and its echo.
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(asked[0].substr(0, 25), "Default values = <ENTER> ");
    EXPECT_EQ(asked[1].substr(0, 14), "com 1 or 2 = 1");
    EXPECT_EQ(asked[2].substr(0, 22), "Baud 2-2400,9-9600 = 9");
    EXPECT_EQ(asked[3].substr(0, 24), "Parity n-none,e-even = n");
    EXPECT_EQ(asked[4].substr(0, 13), "Data bits = 8");
    EXPECT_EQ(asked[5].substr(0, 19), "Stop bits 1 or 2 = ");
    EXPECT_EQ(h.session.settings.portSettingNumber, "9");
    EXPECT_EQ(h.link.opens.back().text, "com1:9600,n,8,1");
    EXPECT_EQ(h.session.portAnswers, (PortAnswers{"1", "9", "n", "8", "1"}));
}

TEST(PortDialog, CapitalNAndEAreEchoedAsTypedAndStoredSmall) {
    const std::pair<const char*, const char*> cases[] = {
        {"N", "n"}, {"E", "e"}, {"n", "n"}, {"e", "e"}};
    for (auto [typed, stored] : cases) {
        Dialog h;
        std::string echo;
        // ESC comes right after the parity answer, which shows that the small letter is stored at
        // once and not only when the dialog is completed.
        h.type("<f1><f2><f2>19").type(typed).probe([&] { echo = h.text(21); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0);
        EXPECT_EQ(echo.substr(0, 24), std::string("Parity n-none,e-even = ") + typed);
        EXPECT_EQ(h.session.portAnswers.parityAnswer, stored);
    }
}

TEST(PortDialog, EvenParityWith8DataBitsLeavesTheLinkClosed) {
    // ENTER at the data bits question takes the default 8, so both key strings give the same
    // impossible combination.
    for (const char* keys : {"19e81", "19e<enter>1"}) {
        Dialog h;
        std::vector<std::string> rows;
        h.type("<f1><f2><f2>").type(keys).probe([&] { rows = h.lower(); });
        h.type("<esc>hi<enter><f10>");
        ASSERT_EQ(h.run(), 0) << keys;
        EXPECT_EQ(h.session.settings.portSettingNumber, "") << keys;
        // The single opening is the one at start-up; the dialog closed that link and tried no
        // other.
        EXPECT_EQ(h.link.opens.size(), 1u) << keys;
        EXPECT_FALSE(h.link.isOpen());
        ConfigValues v;
        v.port = "1,9600,e,8,1";
        EXPECT_EQ(rows, configRows(v)) << keys;
        // Nothing can be spoken, nothing is lost, and the empty choice is saved.
        EXPECT_TRUE(h.link.sent.empty());
        EXPECT_EQ(h.file("Voxline.cfg").substr(0, 2), "\r\n");
    }
}

TEST(PortDialog, EscAtAnyQuestionLeavesTheLinkClosedAndKeepsTheAnswersGiven) {
    // Questions not reached keep their defaults: "22" changes port and baud only, and "22e" leaves
    // the data bits at 8 although parity is already even. ENTER counts as an answer too, so
    // "2<enter>n" gets as far as the stop bits.
    const std::pair<const char*, PortAnswers> cases[] = {
        {"", {"1", "9", "n", "8", "1"}},     {"2", {"2", "9", "n", "8", "1"}},
        {"22", {"2", "2", "n", "8", "1"}},   {"22e", {"2", "2", "e", "8", "1"}},
        {"22e7", {"2", "2", "e", "7", "1"}}, {"2<enter>n", {"2", "9", "n", "8", "1"}},
    };
    for (const auto& [keys, answers] : cases) {
        Dialog h;
        std::string status, prompt;
        std::vector<std::string> again;
        std::string row15;
        h.type("hello<f1><f2><f2>").type(keys).type("<esc>").probe([&] {
            status = h.text(25);
            row15 = h.text(15);
            prompt = h.text(1);
        });
        // Opening the configuration again, without going on to the questions, shows whether the
        // answers given before ESC were kept.
        h.type("<f1><f2>").probe([&] { again = h.lower(); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << keys;
        EXPECT_EQ(status.substr(0, 10), "<Esc>-Clr ") << keys;
        EXPECT_EQ(row15, "") << keys;
        EXPECT_EQ(prompt, "Hello") << keys;  // the typed text stays
        EXPECT_FALSE(h.link.isOpen()) << keys;
        EXPECT_EQ(h.link.opens.size(), 1u) << keys;
        EXPECT_EQ(h.session.settings.portSettingNumber, "") << keys;
        EXPECT_EQ(h.session.portAnswers, answers) << keys;
        ConfigValues v;
        const PortAnswers& a = answers;
        // The answer holds only the first digit of the speed, while the screen shows all of it:
        // after "22e7" the row reads 2,2400,e,7,1.
        v.port = a.comAnswer + "," + (a.baudAnswer == "2" ? "2400" : "9600") + "," +
                 a.parityAnswer + "," + a.dataBitsAnswer + "," + a.stopBitsAnswer;
        EXPECT_EQ(again, configRows(v)) << keys;
    }
}

TEST(PortDialog, EveryOtherKeyRingsAndTheQuestionWaitsUnchanged) {
    // Every key the keyboard has that answers none of the questions.
    std::vector<std::string> keys;
    for (int c = 1; c < 127; ++c) {
        // ENTER would take the default and ESC would leave the dialog, so neither belongs among
        // the refused keys. The "<" opens a key name in type, so it is added below as "<lt>".
        if (c == '\r' || c == 27 || c == '<') continue;
        keys.push_back(std::string(1, static_cast<char>(c)));
    }
    keys.push_back("<lt>");
    for (const char* named :
         {"<f1>",   "<f2>",    "<f3>",  "<f4>",  "<f5>",   "<f6>",   "<f7>", "<f8>",
          "<f9>",   "<f10>",   "<f11>", "<f12>", "<home>", "<end>",  "<up>", "<down>",
          "<left>", "<right>", "<ins>", "<del>", "<pgup>", "<pgdn>", "<c-x>"})
        keys.push_back(named);
    // Strokes that give no key at all: the shift-state keys alone, and Alt with a key.
    const std::vector<std::string> noKeys = {"<lshift>", "<rshift>", "<ctrl>", "<alt>", "<a-x>"};

    struct Question {
        int row;
        const char* before;  // the answers that lead to it
        std::string accepted;
        const char* answer;
    };
    // Each question's earlier answers followed by its own answer are the beginning of "29e72", so
    // all five runs must end with the same setting, 16.
    const Question questions[] = {{19, "", "12", "2"},
                                  {20, "2", "29", "9"},
                                  {21, "29", "nNeE", "e"},
                                  {22, "29e", "78", "7"},
                                  {23, "29e7", "12", "2"}};
    for (const Question& q : questions) {
        Dialog h;
        std::string promptBefore, promptAfter;
        int bellsBefore = 0;
        h.type("<f1><f2><f2>").type(q.before).probe([&] {
            promptBefore = h.row(q.row);
            bellsBefore = h.speaker.beeps();
        });
        int refused = 0;
        for (const std::string& k : keys) {
            // What one question accepts is still refused by the others: "n" is skipped at parity
            // only and must ring everywhere else.
            if (k.size() == 1 && q.accepted.find(k[0]) != std::string::npos) continue;
            h.type(k);
            ++refused;
        }
        // These are left out of the refused count, so a bell for one of them would make the final
        // comparison fail.
        for (const std::string& k : noKeys) h.type(k);
        std::vector<std::string> rows;
        h.probe([&] { promptAfter = h.row(q.row); });
        h.type(q.answer);
        // Drops the answers already given and the one just typed: after "29" and "e", substr(3)
        // leaves "72". At the last question the position equals the length, which substr allows
        // and answers with an empty string.
        const std::string rest = std::string("29e72").substr(std::string(q.before).size() + 1);
        h.type(rest).probe([&] { rows = h.lower(); });
        h.type("<esc><f10>");
        ASSERT_EQ(h.run(), 0) << q.row;
        EXPECT_EQ(promptAfter, promptBefore) << q.row;
        // One bell for each refused key, no more and no fewer. The bells rung before the question
        // came up are subtracted.
        EXPECT_EQ(h.speaker.beeps() - bellsBefore, refused) << q.row;
        EXPECT_EQ(h.session.settings.portSettingNumber, "16") << q.row;
        ConfigValues v;
        v.port = "2,9600,e,7,2";
        EXPECT_EQ(rows, configRows(v)) << q.row;
    }
}

TEST(PortDialog, AMissingPortSaysSoAndComesBackToTheConfiguration) {
    Dialog h;
    std::string message;
    std::vector<std::string> rows;
    // Set from a probe and not before run, so that the opening at start-up still succeeds and only
    // the dialog's fails.
    h.type("<f1><f2><f2>").probe([&] { h.link.unavailable = true; });
    h.type("2<enter><enter><enter>").probe([&] {
        for (int r = 22; r <= 25; ++r) message += h.text(r) + "\n";
    });
    h.type("k").probe([&] { rows = h.lower(); });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_NE(message.find("wrong com port set - press <ENTER> to revise"), std::string::npos)
        << message;
    ConfigValues v;
    v.port = "2,9600,n,8,1";
    EXPECT_EQ(rows, configRows(v));
    EXPECT_EQ(h.session.settings.portConfirmed, 1);
    // Unlike leaving with ESC, a failed opening keeps the number chosen: port 2 with the defaults
    // gives 2 + 8 = 10.
    EXPECT_EQ(h.session.settings.portSettingNumber, "10");
}

TEST(PortDialog, ASynthesizerThatDoesNotAnswerAsksThePortAndComesBackToAWholeScreen) {
    Dialog h;
    std::string first;
    std::vector<std::string> rows;
    Cell box;
    // Just one opening times out, so the one after the port question can succeed.
    h.type("<f1><f2><f2>").probe([&] { h.link.timeoutsOnOpen = 1; });
    h.type("29n1").probe([&] { first = h.text(10); });
    h.type("k").type("1<pause:3s>").probe([&] {
        rows = h.lower();
        // The rows compare text only, so the colours of one cell are checked as well: 0 on 7,
        // black on light grey.
        box = h.screen.cell(20, 20);
    });
    h.type("<esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(first.substr(27), "Synthesizer not detected");
    EXPECT_EQ(rows, configRows({}));  // the port question chose COM1 again
    EXPECT_EQ(std::pair(int(box.fg), int(box.bg)), std::pair(0, 7));
    EXPECT_EQ(h.link.opens.back().text, "com1:9600,n,8,1");
}

}  // namespace
}  // namespace voxline
