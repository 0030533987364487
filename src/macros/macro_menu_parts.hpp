// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The macro menu's prompts, shared by the files that make up the menu.
#include "core/key_table.hpp"
#include "core/menu_frame.hpp"
#include "core/session.hpp"

namespace voxline::macro_menu {

enum class Prompt { Key, Choice, Phrase, Check };

struct Menu {
    Session& s;
    MacroMenuState& m;
    TextScreen& scr;
    int choiceRow = 21;  // below the announcement of an existing macro
    bool vocal() const { return s.settings.macroMenuMode == "1"; }
};

// The row the check's question goes on may be the last of the menu: the answer's echo ends the
// line only where that does not scroll the menu.
void echoAnswer(TextScreen& scr, const std::string& key);

using MenuStep = Step<Prompt>;
using Row = KeyRow<Menu, Prompt>;

inline const TypedField keyField{20, 15, 20};
inline const TypedField phraseField{21, 24, 22};

MenuStep runKeyPrompt(Menu& menu);
MenuStep runChoicePrompt(Menu& menu);
MenuStep runPhrasePrompt(Menu& menu);
MenuStep runCheckPrompt(Menu& menu);

// The refusal of a key: the beep and the wait for its release.
void refuseMenuKey(Menu& menu);
// F1 at any prompt: the help on the macro menu, which comes back here with the key so far.
MenuStep openMenuHelp(Menu& menu, const std::string& key);
// The exits: ESC at each prompt, and the way out after a store, a delete or a leave.
MenuStep leaveAtKeyPrompt(Menu& menu, const std::string& key);
MenuStep leaveAtChoicePrompt(Menu& menu, const std::string& key);
MenuStep leaveAtPhrasePrompt(Menu& menu, const std::string& key);
MenuStep leaveAtCheckPrompt(Menu& menu, const std::string& key);
MenuStep leaveToRecallList(Menu& menu);

}  // namespace voxline::macro_menu
