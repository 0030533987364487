// SPDX-License-Identifier: GPL-3.0-or-later
#include "help/help_pages.hpp"

#include <array>

namespace voxline {

namespace {

// In the order of HelpPage.
const std::array<HelpPageText, helpPageCount> pages = {{
    {" INDEX ",
     {"<M>acros - how to enter                      <T>alk",
      "<W>ords/Exceptions - how to enter            <Q>uiet/Vocal setting",
      "<R>ecall Macros                              <H>ints   ",
      " Rec<A>ll Words/Exceptions                   <P>lurals ",
      "<I>nstant Talk Keys                           Mem<O>s",
      "<K>ey List                                   <D>isability options",
      "<C>apitals                                   <E>diting", "Su<G>gestions: word prediction"}},
    {" KEYS ",
     {"ENTER       Talk                      F1          Help menu  ",
      "LSHIFT *    Macros List               F2 to F8    Instant talk",
      "RSHIFT #    Macros List               F9          Display time ",
      "ALT    *    Macros Menu               F10         Quit",
      "INS    #    Macros Menu               ESC         Erase screen and return",
      "CTRL        Corrected words List      HOME        Save/Retrieve memos",
      "TAB         Corrected words menu      DEL         Delete memos",
      "*# - Programmable for left(*) or right(#) hand operation - see Config. Menu"}},
    {" TALK ",
     {"Type words at the prompt then press <Enter>. To repeat, press <ENTER> again.", "",
      "To correct typing errors use the <BACKSPACE> key. "}},
    {" MACROS ",
     {"Type the first letter then press <ALT> to enter the menu. At the new prompt ",
      "type in the rest of the macro.  Press <Enter>. Then type in phrase or",
      "word and press <Enter> again to hear what it sounds like. If it sounds OK",
      "select <y>, if not select <n> and retype. If the macro is existing then",
      "you have the choice to Change, Delete or Leave it. Type the first letter <C,D",
      "or L> to make your selection. You can do this in the middle of a sentence. The",
      "words already typed will remain. After entering the macro just continue",
      "typing, no need to press <SHIFT> again."}},
    {" MACRO INSTANT RECALL  ",
     {"Type the first letter then press <SHIFT> (Left <SHIFT> is the default).",
      "You will instantly get a list of the macros starting with the selected",
      "letter. Type the rest of the macro then continue normal typing.",
      "Immediately the macro will be expanded and the list will disappear.", "",
      "To expand any macro press <SPACE> or <ENTER> or <.> or <?> or <!> keys.", "",
      "Note: NUMLOCK MUST BE OFF. "}},
    {" WORDS INSTANT RECALL  ",
     {"Type the first letter then press <CTRL>. A list of the corrected words ",
      "will be displayed. All previous messages will be erased.", "",
      "This is disabled when a memo is displayed.", "",
      "Press <CTRL> again or <ESC> to remove the list.", "", "Note: NUMLOCK MUST BE OFF. "}},
    {" WORDS/EXCEPTIONS ",
     {"Words that are mispronounced by the synthesizer can be corrected. ",
      "Press <TAB> to enter the Exceptions Word Menu.",
      "Type in the word. Press <Enter>. Then type in phonetic word and press <Enter>",
      "again to hear how it sounds. If it sounds OK, select <y>, if not select <n> ",
      "and retype. If it is existing then you will be asked whether to Change, Delete",
      "or Leave it. Type the first letter <C,D or L> to make your selection. ", "",
      "Word entry is disabled when a memo is displayed or <quiet> operation selected."}},
    {" INSTANT TALK ",
     {"Keys F2 to F8 speak immediately without printing on the screen.",
      "These keys are programmable.", "",
      "Set them as you would any macro but use f2,f3,f4,f5,f6,f7,f8 for the macros."}},
    {" QUIET/VOCAL OPTION and PLURALS ",
     {"QUIET/VOCAL OPTION", "If you want to create new macros while talking then you can set the ",
      "feedback to <quiet> so that when you enter a new phrase/word the synthesizer",
      "is disabled so as to not confuse anyone. At the config. menu select <quiet>.", "", "PLURALS",
      "No need to create plurals of your macros or words - just type an <s> at",
      "the end of your macro or word."}},
    {" HINTS ",
     {"Keep your macro lists not too long as you will have trouble remembering ",
      "them and the time taken to scan long lists defeats the whole reason for this",
      "program. There is room for 1000 macros and 500 corrected words.", "",
      "If a macro uses a word that is mispronounced then you must first delete the",
      "macro, correct the word at the word menu, then re-enter the macro."}},
    {" DISABILITY OPTIONS ",
     {"If one of your hands is more dexterous than the other then you can set the ",
      "Recallmacro keys for left or right hand operation. See Key List.", "",
      "If you can't release the keys fast enough then the Typomatic feature ",
      "can be turned off. See Configuration menu."}},
    {" CAPITALS ",
     {"<CAPS LOCK> key is a toggle which capitalizes letters only. Press it once",
      "and all letters will be capitals until it is pressed again.", "",
      "The remaining <SHIFT> key capitalizes letters and shifts to the upper ",
      "symbols for the next keypress only."}},
    {" MEMOS ",
     {"<HOME> saves or retrieves memo. <DEL> deletes memo and returns.", "<ESC> clears screen.", "",
      "Partial memos can be saved and completed later, just press <HOME> to retrieve",
      "it then finish typing. You must end with a <SPACE> or <.> or <!> or <?>. ",
      "Press <HOME> again to save it. This can be VERY handy.", "",
      "Memos are saved to disk when you exit the program."}},
    {" EDIT ",
     {"To correct your text use the <BACKSPACE> key.",
      "To move right use the <SPACE> bar or <RIGHT ARROW> key.",
      "To move down use the <DOWN ARROW> key."}},
    // The stop key and the voice's choices: reached by PAGE DOWN, or by S and V.
    {" STOP KEY ",
     {"<PAUSE> stops the voice at once: the line being said and the lines waiting.",
      "The line stays on the screen: press <ENTER> to say it again.", "",
      "PAUSE is one key, with no other key held, the same for either hand, and no",
      "screen gives it another job. The window and the console read it; a terminal",
      "sends it with the kitty keyboard protocol (kitty, foot, Ghostty, WezTerm).",
      "A hardware synthesizer is sent nothing: no stop command fits every model.",
      "<PAGE UP> and <PAGE DOWN> turn the help pages."}},
    {" VOICE, RATE, VOLUME, PREDICTION ",
     {"At the configuration screen (F2 here) four lines stand right of the box.",
      "<UP> and <DOWN> choose a line, <LEFT> and <RIGHT> change it:",
      "Voice    each step says a sample in the next voice; <LEFT> goes back",
      "Rate     80 to 450 words a minute, in steps of 25, each step heard",
      "Volume   0 to 200, 100 is normal, in steps of 20, each step heard",
      "Predict  On or Off: the suggested words below the talk line",
      "Kept in Choices.cfg at exit. A value set by VOXLINE_VOICE, VOXLINE_RATE,",
      "VOXLINE_VOLUME or VOXLINE_PREDICT wins for that run and shows its name."}},
    // Word prediction: its keys in either hand, taking a word out, where its words come from.
    {" SUGGESTIONS ",
     {"Row 24 offers up to 5 words for the word being typed, likeliest first: your own",
      "words (said often, lately, after the same words), then everyday spoken English.",
      "<LEFT> <UP> <PGUP> <PGDN> <END> type the word after their sign, and its blank.",
      "Left hand: <`> (left of 1) types the first; <`> again types the next in its",
      "place (the sign is the number of presses), and after the last, what you typed.",
      "<F12> then a word's key takes it out for good, <F12> right after puts it back.",
      "Left hand: the recall <SHIFT> takes out the word <`> typed, again puts it back.",
      "Turn it on at the Predict line. Everyday words: SUBTLEX-US (CC BY-SA), README."}},
}};

// One row ties a letter to a page by the page's name, not by its place in the table. The rows can
// therefore stand in any order, unlike those of pages, and two letters may open the same page.
struct LetterRow {
    // Must be a capital. helpPageLoop turns a to z into A to Z before it looks a key up, and the
    // comparison is exact, so a row with a small letter would not be found from there.
    char letter;
    HelpPage page;
};
// Each page but Index has a letter here; Index is reached by F1 or by turning back to it. Q and P
// share a page because its text covers both subjects, which makes 17 rows for 16 pages. A letter
// may stand in one row only: the search stops at the first match, so a second row with the same
// letter would have no effect. When a letter changes, the index text in pages has to change with
// it, since nothing ties the two together.
const LetterRow letters[] = {{'M', HelpPage::Macros},
                             {'W', HelpPage::WordsExceptions},
                             {'R', HelpPage::MacroInstantRecall},
                             {'A', HelpPage::WordsInstantRecall},
                             {'I', HelpPage::InstantTalk},
                             {'K', HelpPage::Keys},
                             {'C', HelpPage::Capitals},
                             {'T', HelpPage::Talk},
                             {'Q', HelpPage::QuietVocalAndPlurals},
                             {'P', HelpPage::QuietVocalAndPlurals},
                             {'H', HelpPage::Hints},
                             {'O', HelpPage::Memos},
                             {'D', HelpPage::DisabilityOptions},
                             {'E', HelpPage::Edit},
                             {'S', HelpPage::StopKey},
                             {'V', HelpPage::VoiceChoices},
                             {'G', HelpPage::Prediction}};

}  // namespace

// Returns a reference into the constant table, which lasts as long as the program, so drawPage can
// hold it while it writes the title and the lines without copying them.
const HelpPageText& helpPageText(HelpPage page) {
    // The enumerator's number is the index: Index is 0 and takes the first entry, Prediction is 16
    // and takes the last. A new page must therefore go into the enum and the table at the same
    // place, with helpPageCount raised; otherwise titles and texts shift against their names. The
    // operator does not check the range, so a HelpPage made from a number has to be checked first,
    // as turnedHelpPage does.
    return pages[static_cast<std::size_t>(page)];
}

// Looks the letter up from the top of the table. helpPageLoop asks this first for any key of one
// character, before its tests for the other keys, so a character given a row here is taken as a
// page letter on every help page, not just on the index.
std::optional<HelpPage> helpPageForLetter(char capital) {
    for (const LetterRow& r : letters)
        if (r.letter == capital) return r.page;
    // No row is an ordinary outcome, not an error: for a digit, say, the loop goes on to its other
    // tests and in the end beeps, and the page on show stays.
    return std::nullopt;
}

// Pages are turned by adding the step to the page's number, so the order of the enum is the order
// in which the user sees them. helpPageLoop passes 1 for PAGE DOWN and -1 for PAGE UP.
std::optional<HelpPage> turnedHelpPage(HelpPage page, int step) {
    // The sum is made as an int so that it can fall below zero and be tested before it becomes a
    // page again: Index with step -1 gives -1, Prediction with step 1 gives 17.
    const int next = static_cast<int>(page) + step;
    // There is no wrapping round at the ends. With no page returned, helpPageLoop falls through to
    // its beep and leaves the shown page as it is. Both bounds are needed, because the number is
    // later used as an unchecked index into pages.
    if (next < 0 || next >= helpPageCount) return std::nullopt;
    return static_cast<HelpPage>(next);
}

// Chooses just the opening page; the same helpContext also decides in showHelp where ESC leads. A
// new context number needs a look at both switches.
HelpPage firstHelpPage(int helpContext) {
    switch (helpContext) {
        // Contexts 1 and 4 are the two that showHelp sends back to a menu, the macro menu and the
        // word menu, so each opens on the page about making entries there.
        case 1:
            return HelpPage::Macros;
        // Contexts 2 and 3 open on the pages about the recall lists, but ESC then leads to the
        // talk screen, as it does for the default.
        case 2:
            return HelpPage::WordsInstantRecall;
        case 3:
            return HelpPage::MacroInstantRecall;
        case 4:
            return HelpPage::WordsExceptions;
        // Takes 0 and any number without a case of its own, so an unexpected context still opens a
        // page that exists.
        default:
            return HelpPage::Index;
    }
}

}  // namespace voxline
