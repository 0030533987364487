// SPDX-License-Identifier: GPL-3.0-or-later
#include "talk/talk_traps.hpp"

#include <optional>

#include "core/key_reading.hpp"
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
        // Armed even while the word list is shown: toggleRecallList itself then leaves both lists
        // alone.
        kb.armTrap(Trap::RightShift, TrapHandler::ToggleRecallList, true);
        // Alt keeps whatever the last screen gave it; INS opens the macro menu instead.
    }
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
}

namespace {

// In left-hand mode the recall Shift has no letter to recall macros for while a word the left
// hand's suggestion key took stands: it takes that word out of the model (the line keeps it), and
// right after it puts the word back, as F12 does. False when it has none of these jobs.
bool leftHandForget(Session& s, const std::optional<TakenSuggestion>& taken, Trap trap) {
    Prediction& p = s.prediction;
    if (s.settings.hand != "L" || !p.on || !s.talk.currentWord.empty()) return false;
    if (taken && taken->slot < taken->bar.size()) {
        p.undoable = p.model.forget(taken->bar[taken->slot]);
    } else if (p.undoable) {
        p.model.restore(*p.undoable);
        p.undoable.reset();
    } else {
        return false;
    }
    p.forgetNext = false;
    p.shownFor = Prediction::blanked;
    tones::keyClick(s);
    s.io.keyboard.setTrapOn(trap, false);
    waitKeyRelease(s);
    return true;
}

}  // namespace

TrapResult serviceTalkTraps(Session& s) {
    TrapResult result;
    // The talk loop sleeps in waitForInput(), which brings every trap: only the queue is read.
    while (auto ev = s.io.keyboard.takeQueuedTrap()) {
        // Shift, Ctrl, Alt and Caps Lock leave the word the left hand's key took as it stands.
        const std::optional<TakenSuggestion> taken = std::move(s.takenSuggestion);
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
                if (leftHandForget(s, taken, ev->trap)) {
                    result = {TrapOutcome::NextPass, Entry::TalkLoop};
                    break;
                }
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
