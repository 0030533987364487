// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The suggestions of word prediction on the talk screen: the left part of row 24, which the
// memo bars leave as double line (their captions begin at column 39 at the earliest).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/session.hpp"
#include "platform/key_event.hpp"

namespace voxline {

// The columns the suggestions may take; column 38 stays double line, apart from the captions.
constexpr int suggestionColumns = 37;

// The keys that take the suggestions, in the order they are shown, and the glyph that stands
// for each key before its word. No screen uses these keys for anything else.
struct SuggestionKey {
    std::uint8_t scanCode;
    char label;
};
constexpr std::array<SuggestionKey, maxSuggestions> suggestionKeys = {{
    {scan::Left, '\x1B'},      // the arrow left
    {scan::Up, '\x18'},        // the arrow up
    {scan::PageUp, '\x1E'},    // the triangle up
    {scan::PageDown, '\x1F'},  // the triangle down
    {scan::End, '\xAF'},       // the double angle right
}};
// In left-hand mode the grave accent, left of 1, takes the suggestions: pressed once it takes the
// first, pressed again right after it puts the next word of the same bar in place of the one it
// took, and after the last it brings back what was typed. The bar then shows the key before the
// first word and how many presses take each of the others. The keys above work in either hand.
constexpr char leftHandKey = '`';
// Whether the key is the left hand's suggestion key in this state: in left-hand mode with
// prediction on, unshifted (with the one-shot shift it is the tilde, as always).
bool isLeftHandSuggestionKey(const Session& s, const std::string& key);
// The glyph before the word in the given place of the bar's words: its key's, or in left-hand
// mode the left hand's key and the number of presses (one for each word shown up to it); the
// word the left hand's key has put into the line is marked with the pointer.
char suggestionLabel(const Session& s, const std::vector<std::string>& words, std::size_t slot);

// F12, then the key of a suggestion, takes that word out of the model for good; F12 right after
// that puts it back. In left-hand mode the recall Shift, which has no letter to recall macros for
// while a word the left hand's key took stands, takes that word out (the line keeps it), and
// right after puts it back.
constexpr std::uint8_t forgetKey = scan::F12;

// The caption before the words: "Forget " while F12 is armed, "F12-Undo " right after a word
// was taken out ("Shift-Undo " in left-hand mode with no letter typed, where the recall Shift
// puts it back), else none.
const char* barCaption(const Session& s);

// The first words that fit the room after the caption, each with its key glyph and one blank
// between two.
std::vector<std::string> suggestionsThatFit(const std::vector<std::string>& words,
                                            const char* caption = "");

// Writes the suggestions in slot order, a slot without a word ("") left out, or the double line
// where there are none, and leaves the window, the colours and the cursor as they were. Not
// while a glyph at column 80 waits for its line end.
void drawSuggestions(Session& s, const std::vector<std::string>& words);
// Whether row 24 still shows what drawSuggestions wrote last (a memo bar drawn since wipes it).
bool suggestionsShown(const Session& s, const std::vector<std::string>& words);

}  // namespace voxline
