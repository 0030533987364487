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
    Keyboard(KeySource& source, Clock& clock);

    // One key without waiting: "" when none is waiting.
    std::string readKey();
    // Waits for one key and takes it.
    std::string readKeyWaiting();
    // Waits until a key is queued or ms have passed; the key stays queued. True when a key waits.
    bool waitKeyOrTimeout(int ms);
    // Sleeps until a key is queued; the key stays queued.
    void waitForKey();
    // Sleeps until a key or a trap is queued.
    void waitForInput();
    // With typomaticOff, returns once the last keyboard event is a release and then drops the
    // keys that auto-repeat put in the queue, so that a held key counts once; keys pressed anew
    // stay. Returns at once without typomaticOff, or when the source cannot see releases.
    void waitKeyRelease(bool typomaticOff);
    void flushKeys();
    bool keyWaiting();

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

    // Forgets every held and consumed shift-state key (the start-up's clean keyboard state).
    void clearShiftState();
    bool reportsReleases() const { return source_.reportsReleases(); }

  private:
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
    void accept(const KeyEvent& e);
    void acceptShiftKey(const KeyEvent& e);
    std::string translate(const KeyEvent& e) const;
    bool otherShiftKeyHeld(ShiftKey except) const;

    KeySource& source_;
    Clock& clock_;
    std::array<TrapState, trapCount> traps_{};
    std::deque<Queued> keys_;
    std::deque<QueuedTrap> trapQueue_;
    std::uint64_t seq_ = 0;
    std::array<bool, 8> held_{};
    std::array<bool, 8> consumed_{};
    bool lastWasRelease_ = true;
    std::vector<KeyEvent> scratch_;
};

// The character a US keyboard gives for a key with Shift held ("1" gives "!").
char shiftedCharacter(char c);

}  // namespace voxline
