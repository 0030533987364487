// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keys: SDL key and text events turned into the program's key events, table by
// table, and the same events pushed through SDL's queue into a real window (SDL's dummy video
// driver) and on into the keyboard model.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/clock.hpp"
#include "platform/errors.hpp"
#include "platform/helper_fault.hpp"
#include "platform/keyboard.hpp"
#include "platform/window/sdl_key_translator.hpp"
#include "platform/window/window_front_end.hpp"
#include "platform/window/window_speaker.hpp"
#include "support/helper_fault_probe.hpp"
#include "support/test_files.hpp"

namespace voxline::window {
namespace {

// Builds SDL key and text events by hand and checks the key events they become, first through a
// bare translator, then through SDL's queue into a window and the keyboard model. The small
// builders make both sides, so a table row reads as input against expected output. In the fixture,
// events are pushed first and then drained by a wait of 0 ms. Order matters throughout, because a
// text belongs to the key press before it and a release takes its name from what that press typed.
// The last test runs in a forked child, since its process has to die.
SDL_Event key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event down(SDL_Scancode sc, SDL_Keycode sym = 0, Uint16 mod = 0, bool repeat = false) {
    return key(SDL_KEYDOWN, sc, sym, mod, repeat);
}
SDL_Event up(SDL_Scancode sc, SDL_Keycode sym = 0, Uint16 mod = 0) {
    return key(SDL_KEYUP, sc, sym, mod);
}
SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // At most 31 of the 32 bytes are copied, and strncpy fills what a shorter string leaves with
    // zeros. The tables' texts are a few bytes long, so they arrive properly ended.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

KeyEvent press(std::string k, std::uint8_t mods = 0) {
    return KeyEvent::character(std::move(k), KeyAction::Press, mods);
}
KeyEvent repeat(std::string k, std::uint8_t mods = 0) {
    return KeyEvent::character(std::move(k), KeyAction::Repeat, mods);
}
// Takes no modifiers: a release is expected with the default ones, whatever was held at the press.
KeyEvent release(std::string k) {
    return KeyEvent::character(std::move(k), KeyAction::Release);
}
KeyEvent shiftKey(ShiftKey s, KeyAction a) {
    return KeyEvent::shift(s, a);
}

// One translator sees the whole list, because what a press typed must still be known at its
// release. Each call makes a new one, so no row inherits keys held in the row before.
std::vector<KeyEvent> translate(const std::vector<SDL_Event>& in) {
    SdlKeyTranslator t;
    std::vector<KeyEvent> out;
    for (const SDL_Event& e : in) t.take(e, out);
    // A plain letter's press waits for its text: a down followed by its text gives one named
    // press, a down alone gives press(""). A press still waiting when the list ends comes out
    // here.
    t.finishBatch(out);
    return out;
}

// The events of in form one batch, and out is the complete list expected, so an extra event fails
// a row as surely as a lost one. The text of what is not owned and must outlive the table, as
// literals and SDL's scancode names do.
struct Row {
    const char* what;
    std::vector<SDL_Event> in;
    std::vector<KeyEvent> out;
};

void checkRows(const std::vector<Row>& rows) {
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed, as they share this line.
    for (const Row& r : rows) EXPECT_EQ(translate(r.in), r.out) << r.what;
}

constexpr auto S = modifier::Shift;
constexpr auto C = modifier::Ctrl;
constexpr auto A = modifier::Alt;

TEST(WindowKeys, TheShiftStateKeysAloneWithLeftAndRightToldApart) {
    std::vector<Row> rows;
    const struct {
        SDL_Scancode sc;
        ShiftKey key;
    } keys[] = {
        {SDL_SCANCODE_LSHIFT, ShiftKey::LeftShift},  {SDL_SCANCODE_RSHIFT, ShiftKey::RightShift},
        {SDL_SCANCODE_LCTRL, ShiftKey::LeftCtrl},    {SDL_SCANCODE_RCTRL, ShiftKey::RightCtrl},
        {SDL_SCANCODE_LALT, ShiftKey::LeftAlt},      {SDL_SCANCODE_RALT, ShiftKey::RightAlt},
        {SDL_SCANCODE_CAPSLOCK, ShiftKey::CapsLock}, {SDL_SCANCODE_NUMLOCKCLEAR, ShiftKey::NumLock},
    };
    for (const auto& k : keys) {
        // The key code is 0 throughout, so only the scancode can tell left from right. KMOD_SHIFT
        // on the press must leave no trace in the expected event, which names just the key and the
        // action.
        rows.push_back({SDL_GetScancodeName(k.sc),
                        {down(k.sc, 0, KMOD_SHIFT), down(k.sc, 0, 0, true), up(k.sc)},
                        {shiftKey(k.key, KeyAction::Press), shiftKey(k.key, KeyAction::Repeat),
                         shiftKey(k.key, KeyAction::Release)}});
    }
    checkRows(rows);
}

TEST(WindowKeys, ExtendedAndControlKeysComeFromTheirKeyEvents) {
    std::vector<Row> rows;
    const struct {
        SDL_Scancode sc;
        std::string key;
    } keys[] = {
        {SDL_SCANCODE_F1, extendedKey(scan::F1)},
        {SDL_SCANCODE_F2, extendedKey(scan::F2)},
        {SDL_SCANCODE_F3, extendedKey(scan::F3)},
        {SDL_SCANCODE_F4, extendedKey(scan::F4)},
        {SDL_SCANCODE_F5, extendedKey(scan::F5)},
        {SDL_SCANCODE_F6, extendedKey(scan::F6)},
        {SDL_SCANCODE_F7, extendedKey(scan::F7)},
        {SDL_SCANCODE_F8, extendedKey(scan::F8)},
        {SDL_SCANCODE_F9, extendedKey(scan::F9)},
        {SDL_SCANCODE_F10, extendedKey(scan::F10)},
        {SDL_SCANCODE_HOME, extendedKey(scan::Home)},
        {SDL_SCANCODE_END, extendedKey(scan::End)},
        {SDL_SCANCODE_UP, extendedKey(scan::Up)},
        {SDL_SCANCODE_DOWN, extendedKey(scan::Down)},
        {SDL_SCANCODE_LEFT, extendedKey(scan::Left)},
        {SDL_SCANCODE_RIGHT, extendedKey(scan::Right)},
        {SDL_SCANCODE_PAGEUP, extendedKey(scan::PageUp)},
        {SDL_SCANCODE_PAGEDOWN, extendedKey(scan::PageDown)},
        {SDL_SCANCODE_INSERT, extendedKey(scan::Ins)},
        {SDL_SCANCODE_DELETE, extendedKey(scan::Del)},
        {SDL_SCANCODE_PAUSE, extendedKey(scan::Pause)},
        {SDL_SCANCODE_KP_7, extendedKey(scan::Home)},
        {SDL_SCANCODE_KP_0, extendedKey(scan::Ins)},
        {SDL_SCANCODE_KP_PERIOD, extendedKey(scan::Del)},
        {SDL_SCANCODE_KP_6, extendedKey(scan::Right)},
        {SDL_SCANCODE_RETURN, keys::Enter},
        {SDL_SCANCODE_KP_ENTER, keys::Enter},
        {SDL_SCANCODE_ESCAPE, keys::Esc},
        {SDL_SCANCODE_BACKSPACE, keys::Backspace},
        {SDL_SCANCODE_TAB, keys::Tab},
    };
    for (const auto& k : keys) {
        // No text and no key code is supplied, so the scancode alone must name these keys. The
        // keypad rows have no KMOD_NUM and therefore act as Home, Ins, Del and Right.
        rows.push_back({SDL_GetScancodeName(k.sc),
                        {down(k.sc), down(k.sc, 0, 0, true), up(k.sc)},
                        {press(k.key), repeat(k.key), release(k.key)}});
    }
    // The same scancode gave Home in the table above; with KMOD_NUM it takes its name from the
    // text. The up event carries neither key code nor modifier, so release("7") must come from
    // what was remembered at the press.
    rows.push_back(
        {"keypad 7 with Num Lock on types its digit",
         {down(SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM), text("7"), up(SDL_SCANCODE_KP_7)},
         {press("7"), release("7")}});
    checkRows(rows);
}

TEST(WindowKeys, LettersComeUnshiftedWithTheirModifiersAndTheHostCapsLockIsIgnored) {
    // The text "A" appears under Shift and under Caps Lock and must come out as "a" both times,
    // with the Shift modifier only in the first. Without text the name is empty, unless a modifier
    // such as Ctrl makes a chord of the key. Each repeat brings its own text: three downs and one
    // up give a press, two repeats and a release.
    checkRows({
        {"a",
         {down(SDL_SCANCODE_A, 'a'), text("a"), up(SDL_SCANCODE_A, 'a')},
         {press("a"), release("a")}},
        {"Shift a", {down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), text("A")}, {press("a", S)}},
        {"a with the host's Caps Lock on",
         {down(SDL_SCANCODE_A, 'a', KMOD_CAPS), text("A")},
         {press("a")}},
        {"Ctrl a gives no text", {down(SDL_SCANCODE_A, 'a', KMOD_LCTRL)}, {press("a", C)}},
        {"Alt x", {down(SDL_SCANCODE_X, 'x', KMOD_LALT), text("x")}, {press("x", A)}},
        {"held a",
         {down(SDL_SCANCODE_A, 'a'), text("a"), down(SDL_SCANCODE_A, 'a', 0, true), text("a"),
          down(SDL_SCANCODE_A, 'a', 0, true), text("a"), up(SDL_SCANCODE_A, 'a')},
         {press("a"), repeat("a"), repeat("a"), release("a")}},
        {"two letters, each once",
         {down(SDL_SCANCODE_H, 'h'), text("h"), down(SDL_SCANCODE_I, 'i'), text("i")},
         {press("h"), press("i")}},
        // Still a key: a modifier held with it is a chord.
        {"a letter key with no text and no modifier types nothing",
         {down(SDL_SCANCODE_A, 'a')},
         {press("")}},
        {"Super types nothing", {down(SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI)}, {press("")}},
    });
}

TEST(WindowKeys, OtherCharactersComeFromTheLayoutsText) {
    // Here the modifier is spent on choosing the character: Shift 1 is a plain "!", while Ctrl 2
    // keeps its Ctrl. The UTF-8 bytes C3 A9 become the single code page 437 byte 82, in the
    // release too. The euro sign has no such byte and yields no event whatever, not even an empty
    // press.
    checkRows({
        {"Shift 1 on a US layout",
         {down(SDL_SCANCODE_1, '1', KMOD_LSHIFT), text("!")},
         {press("!")}},
        {"Shift 2 on a German layout",
         {down(SDL_SCANCODE_2, '2', KMOD_LSHIFT), text("\"")},
         {press("\"")}},
        {"the German z key, where a US y is", {down(SDL_SCANCODE_Y, 'z'), text("z")}, {press("z")}},
        {"AltGr q on a German layout",
         {down(SDL_SCANCODE_Q, 'q', KMOD_RALT), text("@")},
         {press("@")}},
        {"a French e acute",
         {down(SDL_SCANCODE_2, 0xE9), text("\xC3\xA9"), up(SDL_SCANCODE_2, 0xE9)},
         {press("\x82"), release("\x82")}},
        {"space", {down(SDL_SCANCODE_SPACE, ' '), text(" ")}, {press(" ")}},
        {"a character code page 437 lacks",
         {down(SDL_SCANCODE_E, 'e', KMOD_RALT), text("\xE2\x82\xAC")},
         {}},
        {"Ctrl with a digit", {down(SDL_SCANCODE_2, '2', KMOD_LCTRL)}, {press("2", C)}},
    });
}

TEST(WindowKeys, TextWithoutKeysIsTypedAndReleasedAtOnce) {
    // No key up will follow such text, so each character must bring its own release or it would
    // seem held for ever. The four bytes of the first row are three characters, C3 BC being one,
    // and so make six events.
    checkRows({
        {"an input method's word",
         {text("ab\xC3\xBC")},
         {press("a"), release("a"), press("b"), release("b"), press("\x81"), release("\x81")}},
        {"a commit after an unknown key",
         {down(SDL_SCANCODE_UNKNOWN, 0), text("x")},
         {press("x"), release("x")}},
        {"a cut character is dropped", {text("a\xC3")}, {press("a"), release("a")}},
    });
}

TEST(WindowKeys, AReleaseAfterAFocusLossNamesNoKey) {
    SdlKeyTranslator t;
    std::vector<KeyEvent> out;
    t.take(down(SDL_SCANCODE_A, 'a'), out);
    t.take(text("a"), out);
    // Without this the release would be named "a", as in the letter table. After it the translator
    // no longer knows what the key typed, and the late key up gives an empty name.
    t.reset();
    t.take(up(SDL_SCANCODE_A, 'a'), out);
    EXPECT_EQ(out, (std::vector<KeyEvent>{press("a"), release("")}));
}

// A real window on SDL's dummy video driver, with events pushed into SDL's queue.
class DummyWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        // SDL reads the driver's name when its video starts, so the variable has to be set before
        // the window is made.
        window_ = std::make_unique<WindowFrontEnd>(screen_);
    }
    void push(SDL_Event e) {
        // SDL keeps windowID at the same place in key, text and window events, so writing it
        // through key serves all three. A quit event has no such field.
        e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
        // SDL_PushEvent returns 1 when the event is queued, 0 when a filter dropped it and a
        // negative number on an error. A failed ASSERT leaves this helper only; the test itself
        // goes on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // What was pushed is already queued, so a timeout of 0 is enough to collect it. A stop request
    // comes out of here as an exception, and the list is then lost.
    std::vector<KeyEvent> events() {
        std::vector<KeyEvent> out;
        window_->waitEvents(out, 0);
        return out;
    }
    // Declared before the window, which draws from it: members are destroyed in reverse order, so
    // the screen outlives the window.
    TextScreen screen_;
    std::unique_ptr<WindowFrontEnd> window_;
};

TEST_F(DummyWindow, PushedEventsArriveAsKeyEventsInOrder) {
    push(down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    push(up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    push(down(SDL_SCANCODE_T, 't'));
    push(text("t"));
    push(up(SDL_SCANCODE_T, 't'));
    push(down(SDL_SCANCODE_F10));
    EXPECT_EQ(events(),
              (std::vector<KeyEvent>{shiftKey(ShiftKey::LeftShift, KeyAction::Press),
                                     shiftKey(ShiftKey::LeftShift, KeyAction::Release), press("t"),
                                     release("t"), press(extendedKey(scan::F10))}));
    // A second drain shows that nothing was left waiting or delivered twice.
    EXPECT_TRUE(events().empty());
}

TEST_F(DummyWindow, ClosingTheWindowOrAQuitIsAStopRequest) {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // SDL reports the closing of a window and the end of the application as two different events,
    // so each is tried by itself.
    push(close);
    EXPECT_THROW(events(), TerminationRequested);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_THROW(events(), TerminationRequested);
}

TEST_F(DummyWindow, F11TogglesFullScreenAndIsNoKeyOfTheProgram) {
    push(down(SDL_SCANCODE_F11));
    // The release must neither reach the program nor toggle the mode back.
    push(up(SDL_SCANCODE_F11));
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
    push(down(SDL_SCANCODE_F11));
    EXPECT_TRUE(events().empty());
    EXPECT_FALSE(SDL_GetWindowFlags(window_->sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(DummyWindow, AFrameIsPresentedOnlyWhenSomethingChanged) {
    window_->render();
    // Frames are counted from here, so the test does not depend on how many the opening window has
    // already drawn.
    const auto first = window_->framesPresented();
    window_->render();
    EXPECT_EQ(window_->framesPresented(), first);
    screen_.write("x");
    window_->render();
    EXPECT_EQ(window_->framesPresented(), first + 1);
    // The border lies outside the text cells, yet its change alone must bring a new frame.
    screen_.setBorder(4);
    window_->render();
    EXPECT_EQ(window_->framesPresented(), first + 2);
}

TEST_F(DummyWindow, TheBeepFlashesTheBorderAndTheFlashEndsByItself) {
    // One colour from each side of the rule: a border below 8 flashes in 15, any other in 0. So 1
    // turns to 15 and 14 turns to 0, and the flash always differs from the border.
    for (int border : {1, 14}) {
        screen_.setBorder(border);
        window_->render();
        WindowSpeaker speaker(*window_);
        speaker.beep();
        window_->render();
        EXPECT_EQ(window_->shownBorder(), border < 8 ? 15 : 0);
        speaker.tone(600, 0.2);  // silent until the sound output comes
        std::vector<KeyEvent> out;
        // The queue holds no key, and the wait is twice the flash's length. No render call
        // follows, so the wait itself must put the border back.
        window_->waitEvents(out, 2 * WindowFrontEnd::flashMs);
        EXPECT_EQ(window_->shownBorder(), border) << "drawn again when the flash ended";
    }
}

TEST_F(DummyWindow, AOnePixelWindowIsDrawnWithoutHarm) {
    SDL_SetWindowSize(window_->sdlWindow(), 1, 1);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = resized.window.data2 = 1;
    push(resized);
    EXPECT_TRUE(events().empty());
    screen_.write("still here");
    window_->render();
    // Even where the text cannot fit, the scale does not fall below 1.
    EXPECT_EQ(window_->layout().scale, 1);
    SDL_SetWindowSize(window_->sdlWindow(), 1400, 900);
    // The event still says 1 by 1 while the window is 1400 by 900, so its numbers must not decide
    // the layout. 1400 / 640 is 2.19 and 900 / 400 is 2.25, which gives a scale of 2.
    push(resized);
    events();
    window_->render();
    EXPECT_EQ(window_->layout().scale, 2);
}

TEST_F(DummyWindow, TheKeyboardSeesModifiersAloneAndTypomaticOffDropsTheRepeats) {
    SystemClock clock;
    Keyboard kb(*window_, clock);
    EXPECT_TRUE(kb.reportsReleases());
    kb.armTrap(Trap::LeftShift, TrapHandler::ToggleRecallList, true);
    kb.armTrap(Trap::RightShift, TrapHandler::OneShotShift, true);
    kb.armTrap(Trap::Ctrl, TrapHandler::CorrectedWordsList, true);
    kb.armTrap(Trap::Alt, TrapHandler::OpenMacroMenu, true);
    kb.armTrap(Trap::CapsLock, TrapHandler::ToggleCapsLock, true);
    const struct {
        SDL_Scancode sc;
        Trap trap;
        TrapHandler handler;
    } alone[] = {
        {SDL_SCANCODE_LSHIFT, Trap::LeftShift, TrapHandler::ToggleRecallList},
        {SDL_SCANCODE_RSHIFT, Trap::RightShift, TrapHandler::OneShotShift},
        {SDL_SCANCODE_LCTRL, Trap::Ctrl, TrapHandler::CorrectedWordsList},
        {SDL_SCANCODE_RCTRL, Trap::Ctrl, TrapHandler::CorrectedWordsList},
        {SDL_SCANCODE_LALT, Trap::Alt, TrapHandler::OpenMacroMenu},
        {SDL_SCANCODE_CAPSLOCK, Trap::CapsLock, TrapHandler::ToggleCapsLock},
    };
    for (const auto& k : alone) {
        push(down(k.sc));
        push(up(k.sc));
        // Nothing has called readKey yet, so takeTrap must fetch the window's events itself.
        const auto fired = kb.takeTrap();
        // ASSERT, because the lines below dereference the result.
        ASSERT_TRUE(fired) << SDL_GetScancodeName(k.sc);
        EXPECT_EQ(fired->trap, k.trap);
        EXPECT_EQ(fired->handler, k.handler);
        // A modifier pressed alone leaves no key behind for the program to read.
        EXPECT_EQ(kb.readKey(), "");
    }
    // Shift held while typing is a chord: the letter is shifted and no trap fires, whether
    // the trap is on or off.
    push(down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    push(down(SDL_SCANCODE_T, 't', KMOD_LSHIFT));
    push(text("T"));
    push(up(SDL_SCANCODE_T, 't', KMOD_LSHIFT));
    push(up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    // The translator delivers "t" with the Shift modifier; the keyboard makes the capital from the
    // two.
    EXPECT_EQ(kb.readKey(), "T");
    EXPECT_FALSE(kb.takeTrap());
    kb.setTrapOn(Trap::LeftShift, false);
    push(down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    push(down(SDL_SCANCODE_T, 't', KMOD_LSHIFT));
    push(text("T"));
    push(up(SDL_SCANCODE_T, 't', KMOD_LSHIFT));
    push(up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT));
    EXPECT_EQ(kb.readKey(), "T");
    EXPECT_FALSE(kb.takeTrap());
    // A letter held down: with Typomatic off it counts once.
    push(down(SDL_SCANCODE_E, 'e'));
    push(text("e"));
    // Five repeats with a text each, after the first press: six texts arrive, and one "e" may be
    // read.
    for (int i = 0; i < 5; ++i) {
        push(down(SDL_SCANCODE_E, 'e', 0, true));
        push(text("e"));
    }
    push(up(SDL_SCANCODE_E, 'e'));
    EXPECT_EQ(kb.readKey(), "e");
    // The key up is already queued, so this returns, and the empty read after it shows that the
    // repeats were dropped.
    kb.waitKeyRelease(true);
    EXPECT_EQ(kb.readKey(), "");
    // Text from an input method is never waited for.
    push(text("o"));
    EXPECT_EQ(kb.readKey(), "o");
    // The translator puts the release right behind the press of such text, so there is no key up
    // to wait for.
    kb.waitKeyRelease(true);
    EXPECT_EQ(kb.readKey(), "");
}

// A fault on a helper thread comes to the window as a stop request: the main thread saves
// (here, a file written), closes the window and then the process dies of the fault.
TEST(WindowFrontEnd, AFaultOnAHelperThreadIsAStopRequestThenTheProcessDies) {
    testing::TempDir dir;
    const std::filesystem::path saved = dir.path() / "saved";
    // Death by a signal can be observed only from another process. The window is made in the
    // child, after the fork, because a fork copies only the calling thread.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        TextScreen screen;
        WindowFrontEnd fe(screen);
        testing::faultOnAHelperThread(dir.path());
        std::vector<KeyEvent> events;
        try {
            // Waits up to 100 times 100 ms, about ten seconds. If no stop request comes by then,
            // the child leaves with 7, and _exit keeps it from running the parent's cleanup.
            for (int i = 0; i < 100; ++i) fe.waitEvents(events, 100);
            ::_exit(7);
        } catch (const TerminationRequested&) {
        }
        // The unnamed stream is closed at the end of this statement. That matters because a
        // process killed by a signal flushes no streams.
        std::ofstream(saved) << "saved";
        fe.restore();
        if (helperFault() == SIGBUS) endWithHelperFault(SIGBUS);
        ::_exit(9);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // On Linux an exit code sits in the second byte of the status, so a printed 1792 means exit 7
    // (no stop request) and 2304 exit 9 (the child outlived the fault).
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << "status " << status;
    EXPECT_TRUE(std::filesystem::exists(saved));
}

}  // namespace
}  // namespace voxline::window
