// SPDX-License-Identifier: GPL-3.0-or-later
// Rows 24 and 25, and the memo: saved with HOME, brought back with HOME, deleted with DEL, kept in
// the settings file from one run to the next.
#include <gtest/gtest.h>

#include "core/settings.hpp"
#include "support/headless.hpp"
#include "talk_view/status_line.hpp"

namespace voxline {
namespace {

using testing::crlfLines;
using testing::Headless;

const std::string nul(1, '\0');
const std::string doubleLine(80, '\xCD');

std::string settingsWithMemo(const std::string& stored, const std::string& memo) {
    return crlfLines({"9", "2", "1", "L", "3", stored, memo, memo, "O", "1"});
}

// A run with the given memo in its settings file (none when empty).
struct Memo : Headless {
    explicit Memo(const std::string& memo = "") {
        writeStandardFiles("1");
        writeFile("Voxline.cfg", settingsWithMemo(memo.empty() ? "0" : "1", memo));
    }
    // The next run, with the files this one left.
    void carryFilesTo(Headless& next) const {
        for (const char* f : {"Voxline.cfg", "Word.dic", "Macro.Lst"}) next.writeFile(f, file(f));
    }
    std::string bar() const { return row(24); }
};

std::string barWith(int column, const std::string& caption) {
    std::string r = doubleLine;
    r.replace(static_cast<std::size_t>(column - 1), caption.size(), caption);
    return r.substr(0, 80);
}
const std::string saveBar = barWith(61, " <HOME>-Save memo ");
const std::string savedBar = barWith(50, " Memo saved <HOME>-Retrieve ");
const std::string shownBar = barWith(39, " Memo - <HOME>-Save/Return  <DEL>-Delete");

TEST(StatusLine, IsExactlyEightyCharactersWhateverTheHand) {
    for (const char* hand : {"L", "R"}) {
        Headless h;
        h.writeStandardFiles("1", hand);
        h.run();
        const std::string line =
            "<Esc>-Clr <Shift>-ViewMac <Alt>-Mac <Ctrl>-ViewWrd <Tab>-Wrd <F1>-Hlp <F10>-Quit";
        ASSERT_EQ(line.size(), 80u);
        EXPECT_EQ(h.row(25), line) << hand;
        for (int c = 1; c <= 80; ++c) {
            EXPECT_EQ(h.screen.cell(25, c).fg, h.session.colours.statusForeColour);
            EXPECT_EQ(h.screen.cell(25, c).bg, h.session.colours.statusBackColour);
        }
    }
}

TEST(MemoBar, TheThreeBars) {
    const std::tuple<void (*)(Session&), std::string, int, std::size_t> bars[] = {
        {drawSaveMemoBar, saveBar, 61, 18},
        {drawMemoSavedBar, savedBar, 50, 28},
        {drawMemoBar, shownBar, 39, 40},
    };
    for (const auto& [draw, want, column, length] : bars) {
        Headless h;
        applyColourScheme(1, h.session.colours);
        draw(h.session);
        EXPECT_EQ(h.row(24), want);
        const Colours& c = h.session.colours;
        EXPECT_EQ(h.screen.cell(24, 1).fg, c.listColour);
        EXPECT_EQ(h.screen.cell(24, 1).bg, c.backColour);
        EXPECT_EQ(h.screen.cell(24, column).fg, c.statusForeColour);
        EXPECT_EQ(h.screen.cell(24, column).bg, c.statusBackColour);
        const int last = column + static_cast<int>(length) - 1;
        EXPECT_EQ(h.screen.cell(24, last).bg, c.statusBackColour);
        if (last < 80) {
            EXPECT_EQ(h.screen.cell(24, last + 1).bg, c.backColour);
        }
        EXPECT_FALSE(h.screen.cursorVisible());
        EXPECT_EQ(h.screen.windowTop(), 24);
    }
}

TEST(Memo, TheStateTable) {
    struct Case {
        const char* memo;  // in the settings file
        const char* keys;  // typed before the key under test
        const char* key;
        std::string barAfter;
        int beeps;
        const char* row1;  // row 1 afterwards
    };
    const Case cases[] = {
        // No memo: HOME saves the line when there is one; DEL clears the screen and the line.
        {"", "", "<home>", saveBar, 0, ""},
        {"", "hi<space>", "<home>", savedBar, 0, ""},
        {"", "hi<space>", "<del>", saveBar, 0, ""},
        // Memo stored: HOME shows it; DEL is refused.
        {"old memo ", "", "<home>", shownBar, 0, "old memo"},
        {"old memo ", "hi<space>", "<del>", savedBar, 1, "Hi"},
        // Memo shown: HOME saves it with what was added; DEL deletes it.
        {"old memo ", "<home>new<space>", "<home>", savedBar, 0, ""},
        {"old memo ", "<home>", "<del>", saveBar, 0, ""},
    };
    for (const Case& c : cases) {
        Memo h(c.memo);
        h.type(c.keys).type(c.key);
        h.run();
        const std::string what = std::string(c.memo) + "|" + c.keys + c.key;
        EXPECT_EQ(h.bar(), c.barAfter) << what;
        EXPECT_EQ(h.speaker.beeps(), c.beeps) << what;
        EXPECT_EQ(h.text(1), c.row1) << what;
    }
}

TEST(Memo, FirstRunRetrievesAndSpeaksTheStartupText) {
    Memo h(startupMemoText);
    std::string before;
    h.type("<space>").probe([&] { before = h.bar(); });
    h.type("<home><enter>");
    h.run();
    EXPECT_EQ(before, savedBar);
    EXPECT_EQ(h.bar(), shownBar);
    EXPECT_EQ(h.row(1), startupMemoText.substr(0, 80));
    EXPECT_EQ(h.text(2), startupMemoText.substr(80, 74));
    ASSERT_EQ(h.link.sent.size(), 1u);
    // ENTER with nothing typed on the memo's line adds a blank marker and a blank, as it does
    // after any line that has not been spoken yet.
    EXPECT_EQ(h.link.sent[0], startupMemoText + nul + " \r");
}

TEST(Memo, SaveRetrieveAddAWordSaveAndTheNextRunHasTheLongerMemo) {
    Memo h;
    std::string cleared, shown;
    int row = 0, column = 0;
    h.type("good morning<space><home>").probe([&] { cleared = h.text(1); });
    h.type("<home>").probe([&] {
        shown = h.text(1);
        row = h.screen.cursorRow();
        column = h.screen.cursorColumn();
    });
    h.type("all<space><home><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(cleared, "");
    EXPECT_EQ(shown, "good morning");
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 14);
    Settings st;
    SettingsReport report;
    st = readSettings(h.dir.path() / "Voxline.cfg", report);
    EXPECT_EQ(st.memoStored, 1);
    EXPECT_EQ(st.memoSpokenText, "good morning all ");
    EXPECT_EQ(st.memoDisplayText, "good morning all ");

    Headless next;
    h.carryFilesTo(next);
    next.type("<home><enter>");
    next.run();
    EXPECT_EQ(next.link.sent, std::vector<std::string>{"good morning all " + nul + " \r"});
}

TEST(Memo, CommasAndBlankMarkersSurviveTheSettingsFile) {
    Memo h;
    // "wine" is spoken as its phonetic spelling, the extra blank travels as a blank marker.
    h.type("a,<space>wine<space><space>c<space><home><f10>");
    ASSERT_EQ(h.run(), 0);
    Headless next;
    h.carryFilesTo(next);
    next.type("<home>");
    next.run();
    EXPECT_EQ(next.session.talk.talkLine, "a, wyne " + nul + "c ");
    EXPECT_EQ(next.session.talk.displayLine, "a, wine c ");
    EXPECT_EQ(next.text(1), "a, wine c");
}

TEST(Memo, F10WithTheMemoShownStoresItAgainAtTheNextStart) {
    Memo h("kept memo ");
    h.type("<home><f10>");
    ASSERT_EQ(h.run(), 0);
    Headless next;
    h.carryFilesTo(next);
    next.run();
    EXPECT_EQ(next.row(24), savedBar);
    EXPECT_EQ(next.session.settings.memoSpokenText, "kept memo ");
}

TEST(Memo, DeletedMemoIsGoneAtTheNextStart) {
    Memo h("old memo ");
    h.type("<home><del><f10>");
    ASSERT_EQ(h.run(), 0);
    Headless next;
    h.carryFilesTo(next);
    next.type("<home>");
    next.run();
    EXPECT_EQ(next.row(24), saveBar);
    EXPECT_EQ(next.text(1), "");
    EXPECT_EQ(next.session.settings.memoSpokenText, "");
}

TEST(Memo, LongMemosWrapAndTypingGoesOnAfterThem) {
    struct Case {
        std::size_t length;
        int xRow, xColumn;
        std::size_t pad;  // blank markers before x when x moves to the next row
    };
    const Case cases[] = {
        {120, 2, 41, 0},  // two rows; x follows the memo
        {399, 6, 1, 1},   // x lands on column 80 and moves to the next row whole
        {400, 6, 1, 0},   // five full rows: typing goes on below them
    };
    for (const Case& c : cases) {
        std::string memo;
        for (std::size_t i = 0; i + 1 < c.length; ++i) memo += i % 10 == 9 ? ' ' : 'm';
        memo += ' ';
        Memo h(memo);
        h.type("<home>x<enter>");
        h.run();
        const int memoRows = static_cast<int>((c.length + 79) / 80);
        for (int r = 1; r <= memoRows; ++r)
            EXPECT_EQ(h.row(r).substr(0, 9), "mmmmmmmmm") << c.length << " row " << r;
        EXPECT_EQ(std::tolower(h.row(c.xRow)[static_cast<std::size_t>(c.xColumn - 1)]), 'x')
            << c.length;
        ASSERT_EQ(h.link.sent.size(), 1u);
        EXPECT_EQ(h.link.sent[0], memo + std::string(c.pad, '\0') + "x \r") << c.length;
    }
}

TEST(Memo, CapsLockShowsTheMemoInCapitalsAndSpeaksItAsStored) {
    Memo h("Good morning ");
    h.type("<caps><home><enter>");
    h.run();
    EXPECT_EQ(h.text(1), "GOOD MORNING");
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"Good morning " + nul + " \r"});
}

TEST(Memo, EscapeWhileTheMemoIsShownKeepsItShown) {
    Memo h("old memo ");
    std::string barAfterEsc;
    h.type("<home><esc>").probe([&] { barAfterEsc = h.bar(); });
    h.type("<home>");
    h.run();
    EXPECT_EQ(barAfterEsc, shownBar);
    EXPECT_EQ(h.bar(), shownBar);  // HOME found an empty line and did nothing
    EXPECT_EQ(h.session.memo.memoShown, 1);
    EXPECT_EQ(h.session.settings.memoSpokenText, "old memo ");
}

TEST(Memo, TheWordBeingTypedIsNotPartOfTheMemo) {
    Memo h;
    h.type("one<space>tw12<home><home>3<enter>");
    h.run();
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"one 3 \r"});
}

TEST(Memo, TabAndCtrlAreRefusedWhileTheMemoIsShown) {
    for (const char* key : {"<tab>", "<ctrl>"}) {
        Memo h("old memo ");
        h.type(std::string("<home>") + key);
        h.run();
        EXPECT_EQ(h.speaker.beeps(), 1) << key;
        EXPECT_EQ(h.bar(), shownBar) << key;
    }
}

TEST(Memo, RefusedWhileTheRecallListIsShown) {
    Memo h("old memo ");
    h.type("t<lshift><home>");
    h.run();
    EXPECT_EQ(h.speaker.beeps(), 1);
    EXPECT_EQ(h.session.memo.memoShown, 0);
    EXPECT_EQ(h.bar(), savedBar);
}

TEST(Memo, DelWhileTheRecallListIsShownBringsBackTheWholeLowerArea) {
    // With no memo DEL clears the line; the recall list goes with it, and the instant-talk keys
    // work again at once.
    Memo h;
    h.writeFile("Macro.Lst", crlfLines({"T", "the", "the", "F2", "good morning", "good morning"}));
    std::string listRow;
    std::vector<std::string> rows;
    h.type("go<space>t<lshift>").probe([&] { listRow = h.text(2); });
    h.type("<del>").probe([&] {
        for (int r = 1; r <= 24; ++r) rows.push_back(h.row(r));
    });
    h.type("<f2>x<enter>");
    h.run();
    EXPECT_EQ(listRow, "   t      the");
    ASSERT_EQ(rows.size(), 24u);
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(rows[r - 1], std::string(80, ' ')) << r;
    EXPECT_EQ(rows[15].substr(2, 19), " Instant Talk Keys ");
    EXPECT_EQ(rows[15].substr(61, 17), " VOXLINE Ver 2.0 ");
    EXPECT_EQ(rows[16].substr(0, 17), "f2 - good morning");
    for (int r = 18; r <= 23; ++r) EXPECT_EQ(rows[r - 1], std::string(80, ' ')) << r;
    EXPECT_EQ(rows[23], saveBar);
    // F2 speaks at once, and the next line is typed and spoken as usual.
    EXPECT_EQ(h.link.sent, (std::vector<std::string>{"good morning\r", "x \r"}));
    EXPECT_EQ(h.speaker.beeps(), 0);
    EXPECT_EQ(h.session.talk.macroListShown, 0);
    EXPECT_EQ(h.text(1), "X");
    EXPECT_TRUE(h.source.exhausted());
}

}  // namespace
}  // namespace voxline
