// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "help/help_pages.hpp"
#include "help/help_screen.hpp"
#include "support/headless.hpp"

namespace voxline {
namespace {

using testing::Headless;
using testing::Tone;

// A run that has been here before: the files exist and the port is confirmed.
struct Help : Headless {
    Help() { writeStandardFiles("1"); }
    // Rows 15 to 25 as they stand.
    std::vector<std::string> lower() const {
        // Read with row(), not text(), so blanks at the end of a row count in the comparison.
        // Index 0 is row 15 and index 10 is row 25, the same eleven places that expectedRows()
        // fills.
        std::vector<std::string> rows;
        for (int r = 15; r <= 25; ++r) rows.push_back(row(r));
        return rows;
    }
};

// One byte for each of the 80 columns; 0xCD is the double horizontal line of code page 437.
const std::string doubleLine(80, '\xCD');
// Must be exactly 80 characters as written, blanks at the end included, because it is compared
// with a full screen row and does not go through fullRow().
const std::string helpBar =
    "<Esc>-Return        <F1>-Index          <F2>-Configuration      HELP MENU       ";

// Pads a text with blanks to the width of the screen. resize() also cuts, so a text of more than
// 80 characters would lose its end here and the expected row would no longer be the one written in
// the table.
std::string fullRow(std::string text) {
    text.resize(80, ' ');
    return text;
}

// One page of the help as a test expects it. The order of the table below matters: the paging test
// takes it as the order of PAGE DOWN, and entry 0 must be the index.
struct PageCase {
    const char* name;
    const char* key;  // the key that selects the page in the help
    // Carries its own blanks at both ends, as they replace characters of the double line.
    const char* title;
    // At most eight, for rows 16 to 23. Missing lines at the end are expected as blank rows; a
    // ninth would never be looked at by expectedRows().
    std::vector<std::string> lines;
};

// The pages as the user must see them, blanks included.
const PageCase pageCases[] = {
    {"INDEX",
     "<f1>",
     " INDEX ",
     {"<M>acros - how to enter                      <T>alk",
      "<W>ords/Exceptions - how to enter            <Q>uiet/Vocal setting",
      "<R>ecall Macros                              <H>ints   ",
      " Rec<A>ll Words/Exceptions                   <P>lurals ",
      "<I>nstant Talk Keys                           Mem<O>s",
      "<K>ey List                                   <D>isability options",
      "<C>apitals                                   <E>diting", "Su<G>gestions: word prediction"}},
    {"KEYS",
     "k",
     " KEYS ",
     {"ENTER       Talk                      F1          Help menu  ",
      "LSHIFT *    Macros List               F2 to F8    Instant talk",
      "RSHIFT #    Macros List               F9          Display time ",
      "ALT    *    Macros Menu               F10         Quit",
      "INS    #    Macros Menu               ESC         Erase screen and return",
      "CTRL        Corrected words List      HOME        Save/Retrieve memos",
      "TAB         Corrected words menu      DEL         Delete memos",
      "*# - Programmable for left(*) or right(#) hand operation - see Config. Menu"}},
    {"TALK",
     "t",
     " TALK ",
     {"Type words at the prompt then press <Enter>. To repeat, press <ENTER> again.", "",
      "To correct typing errors use the <BACKSPACE> key. "}},
    {"MACROS",
     "m",
     " MACROS ",
     {"Type the first letter then press <ALT> to enter the menu. At the new prompt ",
      "type in the rest of the macro.  Press <Enter>. Then type in phrase or",
      "word and press <Enter> again to hear what it sounds like. If it sounds OK",
      "select <y>, if not select <n> and retype. If the macro is existing then",
      "you have the choice to Change, Delete or Leave it. Type the first letter <C,D",
      "or L> to make your selection. You can do this in the middle of a sentence. The",
      "words already typed will remain. After entering the macro just continue",
      "typing, no need to press <SHIFT> again."}},
    {"MACRO INSTANT RECALL",
     "r",
     " MACRO INSTANT RECALL  ",
     {"Type the first letter then press <SHIFT> (Left <SHIFT> is the default).",
      "You will instantly get a list of the macros starting with the selected",
      "letter. Type the rest of the macro then continue normal typing.",
      "Immediately the macro will be expanded and the list will disappear.", "",
      "To expand any macro press <SPACE> or <ENTER> or <.> or <?> or <!> keys.", "",
      "Note: NUMLOCK MUST BE OFF. "}},
    {"WORDS INSTANT RECALL",
     "a",
     " WORDS INSTANT RECALL  ",
     {"Type the first letter then press <CTRL>. A list of the corrected words ",
      "will be displayed. All previous messages will be erased.", "",
      "This is disabled when a memo is displayed.", "",
      "Press <CTRL> again or <ESC> to remove the list.", "", "Note: NUMLOCK MUST BE OFF. "}},
    {"WORDS/EXCEPTIONS",
     "w",
     " WORDS/EXCEPTIONS ",
     {"Words that are mispronounced by the synthesizer can be corrected. ",
      "Press <TAB> to enter the Exceptions Word Menu.",
      "Type in the word. Press <Enter>. Then type in phonetic word and press <Enter>",
      "again to hear how it sounds. If it sounds OK, select <y>, if not select <n> ",
      "and retype. If it is existing then you will be asked whether to Change, Delete",
      "or Leave it. Type the first letter <C,D or L> to make your selection. ", "",
      "Word entry is disabled when a memo is displayed or <quiet> operation selected."}},
    {"INSTANT TALK",
     "i",
     " INSTANT TALK ",
     {"Keys F2 to F8 speak immediately without printing on the screen.",
      "These keys are programmable.", "",
      "Set them as you would any macro but use f2,f3,f4,f5,f6,f7,f8 for the macros."}},
    {"QUIET/VOCAL OPTION and PLURALS",
     "q",
     " QUIET/VOCAL OPTION and PLURALS ",
     {"QUIET/VOCAL OPTION", "If you want to create new macros while talking then you can set the ",
      "feedback to <quiet> so that when you enter a new phrase/word the synthesizer",
      "is disabled so as to not confuse anyone. At the config. menu select <quiet>.", "", "PLURALS",
      "No need to create plurals of your macros or words - just type an <s> at",
      "the end of your macro or word."}},
    {"HINTS",
     "h",
     " HINTS ",
     {"Keep your macro lists not too long as you will have trouble remembering ",
      "them and the time taken to scan long lists defeats the whole reason for this",
      "program. There is room for 1000 macros and 500 corrected words.", "",
      "If a macro uses a word that is mispronounced then you must first delete the",
      "macro, correct the word at the word menu, then re-enter the macro."}},
    {"DISABILITY OPTIONS",
     "d",
     " DISABILITY OPTIONS ",
     {"If one of your hands is more dexterous than the other then you can set the ",
      "Recallmacro keys for left or right hand operation. See Key List.", "",
      "If you can't release the keys fast enough then the Typomatic feature ",
      "can be turned off. See Configuration menu."}},
    {"CAPITALS",
     "c",
     " CAPITALS ",
     {"<CAPS LOCK> key is a toggle which capitalizes letters only. Press it once",
      "and all letters will be capitals until it is pressed again.", "",
      "The remaining <SHIFT> key capitalizes letters and shifts to the upper ",
      "symbols for the next keypress only."}},
    {"MEMOS",
     "o",
     " MEMOS ",
     {"<HOME> saves or retrieves memo. <DEL> deletes memo and returns.", "<ESC> clears screen.", "",
      "Partial memos can be saved and completed later, just press <HOME> to retrieve",
      "it then finish typing. You must end with a <SPACE> or <.> or <!> or <?>. ",
      "Press <HOME> again to save it. This can be VERY handy.", "",
      "Memos are saved to disk when you exit the program."}},
    {"EDIT",
     "e",
     " EDIT ",
     {"To correct your text use the <BACKSPACE> key.",
      "To move right use the <SPACE> bar or <RIGHT ARROW> key.",
      "To move down use the <DOWN ARROW> key."}},
    // After the pages above, which stay as they are: the stop key and the voice's choices.
    {"STOP KEY",
     "s",
     " STOP KEY ",
     {"<PAUSE> stops the voice at once: the line being said and the lines waiting.",
      "The line stays on the screen: press <ENTER> to say it again.", "",
      "PAUSE is one key, with no other key held, the same for either hand, and no",
      "screen gives it another job. The window and the console read it; a terminal",
      "sends it with the kitty keyboard protocol (kitty, foot, Ghostty, WezTerm).",
      "A hardware synthesizer is sent nothing: no stop command fits every model.",
      "<PAGE UP> and <PAGE DOWN> turn the help pages."}},
    {"VOICE, RATE, VOLUME, PREDICTION",
     "v",
     " VOICE, RATE, VOLUME, PREDICTION ",
     {"At the configuration screen (F2 here) four lines stand right of the box.",
      "<UP> and <DOWN> choose a line, <LEFT> and <RIGHT> change it:",
      "Voice    each step says a sample in the next voice; <LEFT> goes back",
      "Rate     80 to 450 words a minute, in steps of 25, each step heard",
      "Volume   0 to 200, 100 is normal, in steps of 20, each step heard",
      "Predict  On or Off: the suggested words below the talk line",
      "Kept in Choices.cfg at exit. A value set by VOXLINE_VOICE, VOXLINE_RATE,",
      "VOXLINE_VOLUME or VOXLINE_PREDICT wins for that run and shows its name."}},
    {"SUGGESTIONS",
     "g",
     " SUGGESTIONS ",
     {"Row 24 offers up to 5 words for the word being typed, likeliest first: your own",
      "words (said often, lately, after the same words), then everyday spoken English.",
      "<LEFT> <UP> <PGUP> <PGDN> <END> type the word after their sign, and its blank.",
      "Left hand: <`> (left of 1) types the first; <`> again types the next in its",
      "place (the sign is the number of presses), and after the last, what you typed.",
      "<F12> then a word's key takes it out for good, <F12> right after puts it back.",
      "Left hand: the recall <SHIFT> takes out the word <`> typed, again puts it back.",
      "Turn it on at the Predict line. Everyday words: SUBTLEX-US (CC BY-SA), README."}},
};

// Rows 15 to 25 of a page: the title over the double line, the lines, the help's own two rows.
std::vector<std::string> expectedRows(const PageCase& c) {
    // The result is always eleven rows: the title row, eight text rows, the double line on row 24
    // and the key bar on row 25.
    std::vector<std::string> rows;
    std::string top = doubleLine;
    // As many characters are taken out as are put in, so the row stays 80 wide. " INDEX " has 7
    // characters and covers columns 3 to 9, with two line characters left before it.
    top.replace(2, std::string(c.title).size(), c.title);
    rows.push_back(top);
    // The size is cast to int to compare it with the signed counter. With three lines, as for
    // TALK, i = 3 to 7 give blank rows, so text left over from the page shown before makes the
    // test fail.
    for (int i = 0; i < 8; ++i)
        rows.push_back(fullRow(i < static_cast<int>(c.lines.size()) ? c.lines[i] : ""));
    rows.push_back(doubleLine);
    rows.push_back(helpBar);
    return rows;
}

// Each page gets a run of its own, so nothing drawn for one case can help the next to pass.
TEST(Help, EveryPageShowsItsTextExactly) {
    // A page added to the help without an entry in the table fails here, where the loop alone
    // would pass over it.
    ASSERT_EQ(std::size(pageCases), static_cast<std::size_t>(helpPageCount));
    for (const PageCase& c : pageCases) {
        Help h;
        std::vector<std::string> shown;
        // From another page, so that the index too is drawn by its key.
        h.type("<f1>e").type(c.key).probe([&] { shown = h.lower(); });
        // ESC has to come before F10: in the help F10 only rings, and the talk screen is where it
        // ends the program.
        h.type("<esc><f10>");
        // run() gives no value when the script ends while the program still waits for a key, so
        // comparing with 0 also proves that the program quit.
        ASSERT_EQ(h.run(), 0) << c.name;
        const std::vector<std::string> want = expectedRows(c);
        // Stops the test before shown is indexed; it would be empty if the probe had not run.
        ASSERT_EQ(shown.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(shown[i], want[i]) << c.name << ", row " << 15 + i;
    }
}

// PAGE DOWN turns every page in order from the index, PAGE UP back; past either end the bell.
TEST(Help, PageDownAndPageUpTurnEveryPageInOrder) {
    // The whole script is queued first, and the probes fill the vectors only inside run(). They
    // capture by reference, so everything they write to has to live until run() returns.
    Help h;
    std::vector<std::vector<std::string>> down, up;
    h.type("<f1>");
    // Starts at 1 because F1 already shows the index. Seventeen pages need sixteen presses, and
    // down[0] is the second page of the table.
    for (std::size_t i = 1; i < std::size(pageCases); ++i)
        h.type("<pgdn>").probe([&] { down.push_back(h.lower()); });
    int bellsAtEnd = 0;
    // One press more than there are pages to turn. The page must stay, so this probe stores the
    // last page as up[0], and the bell count is taken before any PAGE UP is pressed.
    h.type("<pgdn>").probe([&] {
        up.push_back(h.lower());
        bellsAtEnd = h.speaker.beeps();
    });
    // Sixteen more entries join up[0], so up holds all seventeen pages, last to first: up[0] is
    // page 16 of the table and up[16] the index.
    for (std::size_t i = 1; i < std::size(pageCases); ++i)
        h.type("<pgup>").probe([&] { up.push_back(h.lower()); });
    // This PAGE UP is pressed on the index and must ring the second bell.
    h.type("<pgup><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    ASSERT_EQ(down.size(), std::size(pageCases) - 1);
    for (std::size_t i = 0; i < down.size(); ++i)
        EXPECT_EQ(down[i], expectedRows(pageCases[i + 1])) << pageCases[i + 1].name;
    EXPECT_EQ(bellsAtEnd, 1);
    ASSERT_EQ(up.size(), std::size(pageCases));
    for (std::size_t i = 0; i < up.size(); ++i)
        EXPECT_EQ(up[i], expectedRows(pageCases[std::size(pageCases) - 1 - i]))
            << pageCases[std::size(pageCases) - 1 - i].name;
    // Counts the whole run: one bell past the last page and one before the first. A bell while
    // turning between pages would raise the number.
    EXPECT_EQ(h.speaker.beeps(), 2);
}

TEST(Help, LettersInEitherCaseAndQOrPShowTheSamePage) {
    // The first key of each group is the model that the others are compared with. Q and P share a
    // page because the quiet option and plurals stand on one.
    const std::vector<std::string> groups[] = {{"q", "Q", "p", "P"}, {"m", "M"}, {"e", "E"}};
    for (const auto& group : groups) {
        std::vector<std::vector<std::string>> seen;
        for (const std::string& k : group) {
            // A fresh run for each key: pressed one after another in one run, a key that did
            // nothing would leave the right page standing and pass.
            Help h;
            h.type("<f1>" + k).probe([&] { seen.push_back(h.lower()); });
            h.type("<esc><f10>");
            ASSERT_EQ(h.run(), 0);
        }
        for (const auto& s : seen) EXPECT_EQ(s, seen.front()) << group.front();
        // Keys that were all ignored would also show equal pages, namely the index that F1 opened.
        // Row 15 holds the title, so comparing it alone tells the pages apart.
        EXPECT_NE(seen.front()[0], expectedRows(pageCases[0])[0]) << "still the index";
    }
}

TEST(Help, TheFirstPageFitsTheScreenItWasOpenedFrom) {
    // The last two contexts, 5 and -1, lie on either side of the known range and must fall back to
    // the index.
    const std::pair<int, HelpPage> cases[] = {{0, HelpPage::Index},
                                              {1, HelpPage::Macros},
                                              {2, HelpPage::WordsInstantRecall},
                                              {3, HelpPage::MacroInstantRecall},
                                              {4, HelpPage::WordsExceptions},
                                              {5, HelpPage::Index},
                                              {-1, HelpPage::Index}};
    for (auto [context, page] : cases) EXPECT_EQ(firstHelpPage(context), page) << context;

    // The recall Shift after a letter: the help opens on the recall page.
    Help h;
    // The same rule reached by real keys: the recall list must set the context that the table
    // above pairs with this page.
    std::string title;
    h.type("t<lshift><f1>").probe([&] { title = h.text(15); });
    // The first ESC leaves the help; the second goes to the talk screen, where the t is still
    // being typed.
    h.type("<esc><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    // The title starts after two line characters and is 23 long with its blanks.
    EXPECT_EQ(title.substr(2, 23), " MACRO INSTANT RECALL  ");
}

TEST(Help, EscReturnsWhereHelpContextSays) {
    // Only contexts 1 and 4 go back to a menu. The others return to the talk screen, and so does
    // 9, which no screen in the page table above uses.
    const std::pair<int, Entry> cases[] = {
        {0, Entry::ResumeTalkScreen}, {1, Entry::OpenMacroMenu}, {2, Entry::ResumeTalkScreen},
        {3, Entry::ResumeTalkScreen}, {4, Entry::OpenWordMenu},  {9, Entry::ResumeTalkScreen}};
    for (auto [context, entry] : cases) {
        Help h;
        // Set by hand, since showHelp() is called directly here and no talk screen runs to set it.
        // The script only supplies the key that ends the help.
        h.session.talk.helpContext = context;
        h.type("<esc>");
        EXPECT_EQ(showHelp(h.session), entry) << context;
    }
    Help h;
    // With this context ESC would open the macro menu, so the result shows that F2 goes to the
    // configuration whatever the context is.
    h.session.talk.helpContext = 1;
    h.type("<f2>");
    EXPECT_EQ(showHelp(h.session), Entry::EnterConfigurationScreen);
}

TEST(Help, EscResumesTypingWhereTheCursorWas) {
    Help h;
    std::string talkRow, lowerRow, status;
    h.type("hello<f1>k<esc>").probe([&] {
        talkRow = h.text(1);
        lowerRow = h.text(16);
        status = h.text(25);
    });
    // No blank is typed before the x, so it joins hello only if both the unfinished word and the
    // cursor came back.
    h.type("x<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(talkRow, "Hello");
    // Row 16 is the separator of the talk screen, which a help page covers with its first text
    // line. The 21 characters are two of the double line and the 19 of the title.
    EXPECT_EQ(lowerRow.substr(0, 21), "\xCD\xCD Instant Talk Keys ");
    EXPECT_EQ(status.substr(0, 10), "<Esc>-Clr ");
    // A single line proves that opening the help neither spoke nor dropped hello. The capital of
    // the row shown is not in the bytes sent.
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hellox \r"});
}

TEST(Help, FromTheRecallListTheTalkScreenComesBackWhole) {
    // Straight back with ESC, or by way of the configuration screen: the talk status line, the
    // separator and the instant-talk keys are there again, and the word goes on being typed.
    const std::string statusLine =
        "<Esc>-Clr <Shift>-ViewMac <Alt>-Mac <Ctrl>-ViewWrd <Tab>-Wrd <F1>-Hlp <F10>-Quit";
    for (const char* way : {"<esc>", "<f2><esc>"}) {
        Help h;
        // Three lines to a macro: its name, the phrase shown and the form spoken. The F2 macro
        // gives the key list a row to redraw and the end of the script a key to speak with.
        h.writeFile("Macro.Lst",
                    testing::crlfLines({"T", "the", "the", "F2", "good morning", "good morning"}));
        std::vector<std::string> rows;
        // The t is left unfinished under the recall list, so the probe sees a word in progress. It
        // is not expanded until the ENTER that follows.
        h.type("go<space>t<lshift><f1>").type(way).probe([&] {
            for (int r = 1; r <= 25; ++r) rows.push_back(h.text(r));
        });
        // F2 must be an instant-talk key again here, no longer the way to the configuration that
        // it is inside the help.
        h.type("<enter><f2>");
        // The result is not compared because the script has no F10: it ends with the program
        // waiting for a key, and exhausted() below checks that all keys were taken.
        h.run();
        ASSERT_EQ(rows.size(), 25u) << way;
        EXPECT_EQ(rows[0], "Go t") << way;
        // Screen row r is rows[r - 1]. These fourteen rows must be blank, so nothing of the recall
        // list or of the help's title row may remain.
        for (int r = 2; r <= 15; ++r) EXPECT_EQ(rows[r - 1], "") << way << " row " << r;
        EXPECT_EQ(rows[15].find(" Instant Talk Keys "), 2u) << way;
        EXPECT_EQ(rows[16], "f2 - good morning") << way;
        EXPECT_EQ(rows[24], statusLine) << way;
        // The typed line ends in a blank and a carriage return; the instant-talk phrase has the
        // carriage return alone.
        EXPECT_EQ(h.link.sent, (std::vector<std::string>{"go the \r", "good morning\r"})) << way;
        EXPECT_EQ(h.speaker.beeps(), 0) << way;
        // Read after the run, when ENTER has turned the t into its macro; rows[0] above still
        // holds it unexpanded.
        EXPECT_EQ(h.text(1), "Go the") << way;
        EXPECT_TRUE(h.source.exhausted()) << way;
    }
}

TEST(Help, F2FromAnyPageLeadsToTheConfigurationAndItsEscToTheTalkScreen) {
    for (const PageCase& c : pageCases) {
        Help h;
        std::string inConfig, afterEsc;
        // Row 25 names the keys of the screen in front, so its first ten characters are enough to
        // tell the configuration, the talk screen and the help apart.
        h.type("<f1>").type(c.key).type("<f2>").probe([&] { inConfig = h.text(25); });
        h.type("<esc>").probe([&] { afterEsc = h.text(25); });
        h.type("<f10>");
        ASSERT_EQ(h.run(), 0) << c.name;
        EXPECT_EQ(inConfig.substr(0, 10), "<Esc>-Talk") << c.name;
        EXPECT_EQ(afterEsc.substr(0, 10), "<Esc>-Clr ") << c.name;
    }
}

TEST(Help, EveryKeyClicksAt200HzAndKeysThatSelectNothingRing) {
    Help h;
    std::size_t before = 0;
    std::vector<Tone> inHelp;
    // Marks where the help begins. F1 itself was pressed on the talk screen, and its click must
    // stay out of the count.
    h.type("<f1>").probe([&] { before = h.speaker.tones.size(); });
    h.type("m7<f3><f4><f9><f10><up><down><left><right><home>x<f1><esc>").probe([&] {
        // Copied by the probe right after ESC, so that the F10 pressed on the talk screen is not
        // counted either.
        inHelp.assign(h.speaker.tones.begin() + static_cast<long>(before), h.speaker.tones.end());
    });
    h.type("<f10>");
    ASSERT_EQ(h.run(), 0);
    int clicks = 0, bells = 0, others = 0;
    for (const Tone& t : inHelp) {
        // A bell is recorded with a frequency of 0. A key that selects nothing leaves two entries,
        // its click and its bell, so the keys below make 14 + 11 = 25 in all.
        if (t == Tone{200, 0.7})
            ++clicks;
        else if (t.hz == 0)
            ++bells;
        else
            ++others;
    }
    EXPECT_EQ(clicks, 14);  // every key, ESC included
    // The three of the fourteen keys that do not ring are m, F1 and ESC.
    EXPECT_EQ(bells, 11);   // "7", F3, F4, F9, F10, four arrows, HOME, "x"
    EXPECT_EQ(others, 0) << "the talk screen's click sounded in the help";
    EXPECT_EQ(h.session.settings.feedback, "2");

    Help silent;
    // Written after the constructor has put the standard files in place, so the run starts from
    // these settings.
    silent.writeFile("Voxline.cfg",
                     testing::crlfLines({"9", "1", "1", "L", "3", "0", "", "", "O", "1"}));
    // Goes through the talk screen, two help pages and the configuration, since the count below
    // covers the whole run and none of them may click.
    silent.type("<f1>mk<f2>x<esc><f10>");
    ASSERT_EQ(silent.run(), 0);
    EXPECT_EQ(silent.speaker.count(200), 0);
}

TEST(Help, CtrlShiftAndAltDoNothingAndCapsLockStillToggles) {
    Help h;
    std::vector<std::string> before, after;
    // Starts at -1, as caps does below, so that a probe that never ran cannot be taken for a count
    // of zero.
    int beeps = -1;
    // The t matters: on the talk screen a letter followed by the recall Shift or CTRL opens a
    // list, so these keys would have something to act on if the help let them through.
    h.type("t<f1>").probe([&] { before = h.lower(); });
    h.type("<lctrl><lshift><rshift><alt><ralt><rctrl>").probe([&] {
        after = h.lower();
        beeps = h.speaker.beeps();
    });
    int caps = -1;
    h.type("<caps>").probe([&] { caps = h.session.shift.capsLockOn; });
    // Two more presses switch the lock off and on again, which leaves it at 1 at the end. A press
    // that did not toggle would show there as 0.
    h.type("<caps><caps><esc><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(caps, 1);
    EXPECT_EQ(h.session.talk.macroListShown, 0);
    EXPECT_EQ(h.session.talk.wordListShown, 0);
    // The Shift that is not the recall key capitalizes the next key on the talk screen; pressed in
    // the help, it must not leave that waiting.
    EXPECT_EQ(h.session.shift.shiftNext, 0);
    EXPECT_EQ(h.session.shift.capsLockOn, 1);
}

TEST(Help, AClosedLinkNoteLeadsToThePortDialogByF1ThenF2) {
    Help h;
    h.writeFile("Voxline.cfg", testing::crlfLines({"", "2", "1", "L", "3", "0", "", "", "O", "1"}));
    std::string note, prompt;
    h.type("hi<enter>").probe([&] { note = h.text(25); });
    // F1 opens the help, the first F2 leads to the configuration and the second to the port
    // dialog, whose prompt stands on row 19.
    h.type("<f1><f2><f2>").probe([&] { prompt = h.text(19); });
    // Each question is answered by ENTER with nothing typed. ESC then returns to the talk screen,
    // where hi is typed again to prove that the port now works.
    h.type("<enter><enter><enter><enter><esc>hi<enter><f10>");
    ASSERT_EQ(h.run(), 0);
    EXPECT_EQ(note, "No synthesizer port open - F1 then F2 to set one");
    EXPECT_EQ(prompt.substr(0, 13), "com 1 or 2 = ");
    // Exactly one opening in the whole run: the first hi must not have tried a port. The check
    // also guards opens[0] below.
    ASSERT_EQ(h.link.opens.size(), 1u);
    EXPECT_EQ(h.link.opens[0].text, "com1:9600,n,8,1");
    // Only the second hi arrives. The one typed while no port was open is neither sent nor kept to
    // be sent later.
    EXPECT_EQ(h.link.sent, std::vector<std::string>{"hi \r"});
}

}  // namespace
}  // namespace voxline
