// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pages of the help: the index and thirteen topic pages, then the pages of the stop key and
// the voice's choices, which the index does not list, and the page on word prediction: PAGE DOWN and PAGE UP turn every page in
// order, and a letter of their own opens each.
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
    // The stop key and the voice's choices.
    StopKey,
    VoiceChoices,
    // Word prediction, after the pages above.
    Prediction
};
constexpr int helpPageCount = 17;

struct HelpPageText {
    std::string title;               // written at row 15, column 3
    std::vector<std::string> lines;  // one per row from row 16; at most eight
};

const HelpPageText& helpPageText(HelpPage page);
// The page a letter of the index selects (a capital letter), if any.
std::optional<HelpPage> helpPageForLetter(char capital);
// The page after or before this one, in the order above; none past either end.
std::optional<HelpPage> turnedHelpPage(HelpPage page, int step);
// The page the help opens on for the screen it was opened from.
HelpPage firstHelpPage(int helpContext);

}  // namespace voxline
