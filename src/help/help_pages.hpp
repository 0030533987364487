#pragma once
// The pages of the help: the index, thirteen topic pages and the pages added after them.
#include <optional>
#include <string>
#include <vector>

namespace voxline {

enum class HelpPage {
    Index,
    Keys,
    Talk,
    Macros,
    MacroInstantRecall,
    WordsInstantRecall,
    WordsExceptions,
    InstantTalk,
    QuietVocalAndPlurals,
    Hints,
    DisabilityOptions,
    Capitals,
    Memos,
    Edit,
    // Added after the fixed pages.
    Prediction
};
constexpr int helpPageCount = 15;

struct HelpPageText {
    std::string title;               // written at row 15, column 3
    std::vector<std::string> lines;  // one per row from row 16; at most eight
};

const HelpPageText& helpPageText(HelpPage page);
// The page a letter of the index selects (a capital letter), if any.
std::optional<HelpPage> helpPageForLetter(char capital);
// The page the help opens on for the screen it was opened from.
HelpPage firstHelpPage(int helpContext);

}  // namespace voxline
