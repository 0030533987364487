/*
 * Ties the modifier keys to handlers and runs those handlers when their traps fire. Arming picks
 * each handler from the list on the screen and the user's hand, while servicing takes the fired
 * traps one by one and acts on the shared shift and talk state. The talk loop services traps
 * before it takes a key and arms them later in the same pass, so a trap that its handler switched
 * off comes back there. The result tells the loop to carry on, start a new pass or leave for
 * another entry.
 */
#include "talk/key_traps.hpp"

#include "core/key_reading.hpp"
#include "macros/macro_menu.hpp"
#include "macros/recall_list.hpp"
#include "words/word_list.hpp"

namespace voxline {

void armTalkKeyTraps(Session& s) {
    Keyboard& kb = s.io.keyboard;
    const TalkState& t = s.talk;
    const std::string& hand = s.settings.hand;
    kb.armTrap(Trap::Ctrl,
               t.macroListShown == 0 ? TrapHandler::CorrectedWordsList : TrapHandler::RefuseKey,
               true);
    // The hand decides which Shift is one-shot: the right one for "L", the left one for "R". Any
    // other value leaves both Shifts and Alt as they were armed before.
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

// With no shift pending but Caps Lock on, neither test holds and capitalsOn keeps its value, so
// using up a one-shot shift does not end the lock's capitals.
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
    // Kept before the next line overwrites it: a shifted period types ">", which ends no sentence,
    // and periodKey then puts this value back.
    s.shift.capitaliseBeforeShift = s.talk.capitaliseNext;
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

TrapResult goOnAt(std::optional<Entry> entry) {
    if (entry) return {TrapOutcome::GoToEntry, *entry};
    // The loop reads the entry only with GoToEntry, so here it is just a filler.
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
        // Leaves at the first outcome that redirects the loop; traps still waiting are taken on a
        // later call.
        if (result.outcome != TrapOutcome::CarryOn) return result;
    }
    return result;
}

void serviceMenuTraps(Session& s) {
    while (auto ev = s.io.keyboard.takeTrap()) {
        // Goes by the handler the event carries, so anything but Caps Lock beeps, even a one-shot
        // shift.
        if (ev->handler == TrapHandler::ToggleCapsLock) {
            toggleCapsLock(s);
        } else {
            refuseKey(s);
        }
    }
}

}  // namespace voxline
