// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the built-in voice reads aloud for the bytes it received. The program sends numbers in
// a form a hardware synthesizer expands itself ("4t5", "7 teen ", units left as digits) and
// NULs for blank columns; this turns them into the words a person would say, before the text
// reaches the speech engine. What the link receives is never changed.
#include <string>
#include <string_view>

namespace voxline::voice {

// The text for the speech engine, in UTF-8, for one utterance of code page 437 bytes (without
// its carriage return): number forms spelled out, NUL and other control codes as blanks.
std::string spokenText(std::string_view utterance);

}  // namespace voxline::voice
