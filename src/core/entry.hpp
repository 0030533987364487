// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The named entry points by which screens hand control to each other.
namespace voxline {

enum class Entry {
    Start,           // mode, banner
    LoadSettings,    // restart point S
    PortQuestion,    // restart point P: the port question check
    LoadWords,       // restart point W
    LoadMacros,      // restart point M
    OpenSpeechLink,  // opening the link, then the rest of the start-up
    FinishStartup,   // port texts, talk cursor, status line
    EnterTalkScreen,
    ResumeTalkScreen,
    TalkLoop,
    OpenMacroMenu,
    OpenWordMenu,
    EnterConfigurationScreen,
    RefreshConfigurationScreen,
    ShowHelp,
    SaveAndQuit,
    Exit
};

}  // namespace voxline
