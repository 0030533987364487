// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/talk_traps.hpp"

#include "talk/menu_openings.hpp"
#include "talk_view/recall_list.hpp"
#include "talk_view/word_list.hpp"

namespace voxline {

void armTalkKeyTraps(Session& s) {
    Keyboard& kb = s.io.keyboard;
    const TalkState& t = s.talk;
    const std::string& hand = s.settings.hand;
    kb.armTrap(Trap::Ctrl,
               t.macroListShown == 0 ? TrapHandler::CorrectedWordsList : TrapHandler::RefuseKey,
               true);
    if (hand == "L") {
        kb.armTrap(Trap::LeftShift,
                   t.wordListShown == 0 ? TrapHandler::ToggleRecallList : TrapHandler::RefuseKey,
                   true);
        kb.armTrap(Trap::RightShift, TrapHandler::OneShotShift, true);
        kb.armTrap(Trap::Alt,
                   t.wordListShown == 0 ? TrapHandler::OpenMacroMenu : TrapHandler::RefuseKey,
                   true);
    } else if (hand == "R") {
        kb.armTrap(Trap::LeftShift, TrapHandler::OneShotShift, true);
        kb.armTrap(Trap::RightShift, TrapHandler::ToggleRecallList, true);
        // Alt keeps whatever the last screen gave it; INS opens the macro menu instead.
    }
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
}

TrapResult serviceTalkTraps(Session& s) {
    TrapResult result;
    // The talk loop sleeps in waitForInput(), which brings every trap: only the queue is read.
    while (auto ev = s.io.keyboard.takeQueuedTrap()) {
        // Shift, Ctrl, Alt and Caps Lock leave the word the left hand's key took as it stands.
        s.takenSuggestion.reset();
        switch (ev->handler) {
            case TrapHandler::OneShotShift:
                oneShotShift(s, ev->trap);
                break;
            case TrapHandler::ToggleCapsLock:
                toggleCapsLock(s);
                break;
            case TrapHandler::RefuseKey:
                refuseKey(s);
                break;
            case TrapHandler::ToggleRecallList:
                switch (toggleRecallList(s, ev->trap)) {
                    case RecallOutcome::CarryOn:
                        break;
                    case RecallOutcome::NextPass:
                        result = {TrapOutcome::NextPass, Entry::TalkLoop};
                        break;
                    case RecallOutcome::EnterTalkScreen:
                        result = {TrapOutcome::GoToEntry, Entry::EnterTalkScreen};
                        break;
                }
                break;
            case TrapHandler::CorrectedWordsList:
                result = toggleWordList(s);
                break;
            case TrapHandler::OpenMacroMenu:
                s.io.keyboard.setTrapOn(ev->trap, false);
                result = goOnAt(openMacroMenuFromTalk(s));
                break;
            case TrapHandler::None:
                break;
        }
        if (result.outcome != TrapOutcome::CarryOn) return result;
    }
    return result;
}

}  // namespace voxline
