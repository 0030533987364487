// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard as the screens see it: a queue of typed keys, the five traps for the shift-state
// keys pressed alone, which keys are held, and the waits built on them.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/key_event.hpp"
#include "platform/key_source.hpp"
#include "platform/speaker.hpp"

namespace voxline {

enum class Trap : std::uint8_t { Ctrl, LeftShift, RightShift, Alt, CapsLock };
constexpr int trapCount = 5;

// What a trap does when it fires; the screen that owns the keyboard runs it.
enum class TrapHandler : std::uint8_t {
    None,
    CorrectedWordsList,
    ToggleRecallList,
    OneShotShift,
    ToggleCapsLock,
    RefuseKey,
    OpenMacroMenu
};

struct TrapEvent {
    Trap trap;
    TrapHandler handler;
};

class Keyboard {
  public:
    // Typed keys kept waiting for the program. A typist with type-ahead or a long paste stays
    // well within it; what a flood brings beyond it is dropped, so that the program never falls
    // more than this far behind and its memory stays small.
    static constexpr std::size_t maxQueuedKeys = 1024;
    // Fired traps kept waiting; a trap beyond it does not fire.
    static constexpr std::size_t maxQueuedTraps = 16;
    // Reads taken at most to reach the end of what was typed so far.
    static constexpr int maxReadsTaken = 64;

    Keyboard(KeySource& source, Clock& clock);

    // One key without waiting: "" when none is waiting.
    std::string readKey();
    // One of the keys already queued: "" when none is. A loop that sleeps in waitForInput() when
    // this finds nothing gets every key as soon as it comes, without a look at the source that
    // finds nothing. The source is asked only while other keys wait behind this one: keys that
    // came in one go may be a flood, which must be seen whole to be cut at the queue's limit.
    std::string takeQueuedKey();
    // Waits for one key and takes it.
    std::string readKeyWaiting();
    // Waits until a key is queued or ms have passed; the key stays queued. True when a key waits.
    bool waitKeyOrTimeout(int ms);
    // Sleeps until a key is queued; the key stays queued.
    void waitForKey();
    // Sleeps until a key or a trap is queued.
    void waitForInput();
    // True when a key or a trap is queued; the source is not asked.
    bool inputQueued() const { return !keys_.empty() || !trapQueue_.empty(); }
    // Has the source bring the screen up to date now, without waiting.
    void showScreen() { source_.showScreen(); }
    // With Typomatic on, the keyboard's auto-repeat types the held key again and again. With it
    // off (the start), every auto-repeat event is dropped as it comes, so that a held key
    // counts once however long it is held.
    void setTypomatic(bool on);
    bool typomatic() const { return typomatic_; }
    // The typomatic-off wait: with typomaticOff, drops the auto-repeated keys still queued from
    // a time with Typomatic on. It never waits: the repeats of a held key are dropped as they
    // come, and nothing decides from silence that a key was let go, so a paste (which has no
    // release events) and a release the terminal never reported (focus lost) hold nothing up.
    void waitKeyRelease(bool typomaticOff);
    // Drops the auto-repeats of a held key that are waiting, those the source has not handed over
    // yet too, whatever the typomatic setting; every key typed ahead stays.
    void dropRepeats();
    bool keyWaiting();
    // Takes what the source has waiting and tells whether this key is among the queued keys.
    bool keyQueued(const std::string& key);
    // True once for each overflow: keys were dropped because the queue was full. The overflow
    // lasts until the program has read every key that was waiting.
    bool takeOverflow();

    // A point in the stream of typed keys: every key typed so far, the source's too, lies
    // before it.
    std::uint64_t keyMark();
    // Waits for a key typed after the mark and takes it; the keys before the mark stay queued.
    std::string readKeyWaitingAfter(std::uint64_t mark);
    // Drops every key typed so far, those the source has not handed over yet too.
    void dropTypedKeys();

    void armTrap(Trap trap, TrapHandler handler, bool on);
    void setTrapOn(Trap trap, bool on);
    TrapHandler trapHandler(Trap trap) const { return traps_[index(trap)].handler; }
    bool trapOn(Trap trap) const { return traps_[index(trap)].on; }
    // The oldest fired trap, when no key was typed before it.
    std::optional<TrapEvent> takeTrap();
    // The same among the traps already queued, without asking the source.
    std::optional<TrapEvent> takeQueuedTrap();

    // While the source's screen is hidden, a key does nothing but sound this beep; F10 still
    // reaches the program, to save and end. Without a speaker the keys are refused silently.
    void setHiddenScreenBeep(Speaker* speaker) { hiddenScreenBeep_ = speaker; }

    // Forgets every held and consumed shift-state key (the start-up's clean keyboard state).
    void clearShiftState();
    bool reportsReleases() const { return source_.reportsReleases(); }

  private:
    // The oldest queued key, "" when none; the source is not asked.
    std::string popKey();
    struct TrapState {
        TrapHandler handler = TrapHandler::None;
        bool on = false;
    };
    struct Queued {
        std::uint64_t seq;
        std::string key;
        bool repeat;
    };
    struct QueuedTrap {
        std::uint64_t seq;
        TrapEvent event;
    };

    static int index(Trap t) { return static_cast<int>(t); }
    void pump(int timeoutMs);
    // Takes what the source has waiting, read after read.
    void takeAllWaiting();
    void accept(const KeyEvent& e);
    void acceptShiftKey(const KeyEvent& e);
    // Queues the trap when it is on; false when it did not fire.
    bool fire(Trap trap);
    void forgetHeldKeys();
    std::string translate(const KeyEvent& e) const;
    bool otherShiftKeyHeld(ShiftKey except) const;
    void dropped();
    void taken();

    KeySource& source_;
    Clock& clock_;
    std::array<TrapState, trapCount> traps_{};
    std::deque<Queued> keys_;
    std::deque<QueuedTrap> trapQueue_;
    std::uint64_t seq_ = 0;
    // A shift-state key that is down acts as a modifier (held) or was taken by a trap
    // (consumed); a consumed key never counts as held.
    std::array<bool, 8> held_{};
    std::array<bool, 8> consumed_{};
    // A modifier that went down alone and has seen no other key since: a tap so far.
    std::array<bool, 8> tapping_{};
    bool typomatic_ = false;
    bool overflowing_ = false;
    bool overflowUnreported_ = false;
    std::vector<KeyEvent> scratch_;
    Speaker* hiddenScreenBeep_ = nullptr;
};

// The character a US keyboard gives for a key with Shift held ("1" gives "!").
char shiftedCharacter(char c);

}  // namespace voxline
