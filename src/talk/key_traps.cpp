#include "talk/key_traps.hpp"

#include "app/key_reading.hpp"
#include "macros/macro_menu.hpp"
#include "words/word_list.hpp"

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

void armMenuKeyTraps(Session& s) {
    Keyboard& kb = s.io.keyboard;
    for (Trap t : {Trap::Ctrl, Trap::LeftShift, Trap::RightShift, Trap::Alt})
        kb.armTrap(t, TrapHandler::RefuseKey, true);
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
}

void updateCapitals(Session& s) {
    ShiftState& sh = s.shift;
    if (sh.shiftNext == 0 && sh.capsLockOn == 0) sh.capitalsOn = 0;
    if (sh.shiftNext == 1) sh.capitalsOn = 1;
}

void oneShotShift(Session& s, Trap trap) {
    tones::keyClick(s);
    waitKeyRelease(s);
    s.io.keyboard.setTrapOn(trap, false);
    s.shift.shiftNext = 1;
    s.talk.capitaliseNext = 1;
    updateCapitals(s);
}

void toggleCapsLock(Session& s) {
    tones::keyClick(s);
    ShiftState& sh = s.shift;
    if (sh.capsLockOn == 0) {
        sh.capitalsOn = 1;
        sh.capsLockOn = 1;
    } else {
        sh.capitalsOn = 0;
        sh.capsLockOn = 0;
    }
    waitKeyRelease(s);
    s.io.keyboard.setTrapOn(Trap::CapsLock, false);
}

void refuseKey(Session& s) {
    s.io.speaker.beep();
    waitKeyRelease(s);
}

namespace {
// The recall Shift key. The list itself comes with the recall screen; the cases that need no
// list are handled here.
TrapResult toggleRecallList(Session& s, Trap trap) {
    tones::keyClick(s);
    s.io.keyboard.setTrapOn(trap, false);
    TalkState& t = s.talk;
    if (t.currentWord.empty()) {
        s.io.speaker.beep();
        waitKeyRelease(s);
        return {TrapOutcome::NextPass, Entry::TalkLoop};
    }
    t.helpContext = 3;
    if (t.cursorRow >= 14) return {};  // the list needs rows below the cursor
    t.savedRow = t.cursorRow;
    t.savedColumn = t.cursorColumn;
    return {TrapOutcome::NextPass, Entry::TalkLoop};
}

}  // namespace

TrapResult goOnAt(std::optional<Entry> entry) {
    if (entry) return {TrapOutcome::GoToEntry, *entry};
    return {TrapOutcome::NextPass, Entry::TalkLoop};
}

TrapResult serviceTalkTraps(Session& s) {
    TrapResult result;
    while (auto ev = s.io.keyboard.takeTrap()) {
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
                result = toggleRecallList(s, ev->trap);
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

void serviceMenuTraps(Session& s) {
    while (auto ev = s.io.keyboard.takeTrap()) {
        if (ev->handler == TrapHandler::ToggleCapsLock) {
            toggleCapsLock(s);
        } else {
            refuseKey(s);
        }
    }
}

}  // namespace voxline
