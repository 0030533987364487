// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/terminal/key_decoder.hpp"
#include "support/pty_process.hpp"

namespace voxline {
namespace terminal {
namespace {

using Events = std::vector<KeyEvent>;
constexpr auto Press = KeyAction::Press;
constexpr auto Release = KeyAction::Release;
constexpr auto Repeat = KeyAction::Repeat;

// The defaults make a plain press, so a row spells out only what differs. k holds bytes of code
// page 437, not UTF-8: e acute is "\x82".
KeyEvent ch(std::string k, KeyAction a = Press, std::uint8_t mods = 0) {
    return KeyEvent::character(std::move(k), a, mods);
}
KeyEvent ext(std::uint8_t scanCode, KeyAction a = Press, std::uint8_t mods = 0) {
    return KeyEvent::character(extendedKey(scanCode), a, mods);
}
KeyEvent sh(ShiftKey k, KeyAction a) {
    return KeyEvent::shift(k, a);
}

// One input and the events it must give. The bytes have to form complete input, since decode()
// fails when something is left pending. They are a std::string so that a NUL byte can be a row.
struct Row {
    const char* name;
    std::string bytes;
    Events expected;
};

// Uses a new decoder for each call, so no state carries over between two ways of cutting the same
// bytes; the chunks of one call share it.
Events decode(const std::vector<std::string_view>& chunks) {
    KeyDecoder d;
    Events out;
    for (std::string_view c : chunks) d.feed(c, out);
    EXPECT_FALSE(d.pending()) << "a complete input left the decoder waiting";
    return out;
}

// The same events whether the bytes come whole, byte by byte, or cut in two anywhere.
void expectDecodedInAnyChunking(const Row& row) {
    SCOPED_TRACE(row.name);
    const std::string_view all = row.bytes;
    EXPECT_EQ(decode({all}), row.expected) << "whole";
    // The pieces are views into row.bytes, which outlives them.
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < all.size(); ++i) bytes.push_back(all.substr(i, 1));
    EXPECT_EQ(decode(bytes), row.expected) << "byte by byte";
    // Both halves are non-empty: "\x1b[97u" has 5 bytes and is cut after 1, 2, 3 and 4. A row of
    // one byte has no cut.
    for (std::size_t cut = 1; cut < all.size(); ++cut)
        EXPECT_EQ(decode({all.substr(0, cut), all.substr(cut)}), row.expected) << "cut at " << cut;
}

void expectTable(const std::vector<Row>& rows) {
    std::string stream;
    Events streamEvents;
    for (const Row& r : rows) {
        expectDecodedInAnyChunking(r);
        // A row that expects no events still adds its bytes, so dropped input is also tested
        // between two keys.
        stream += r.bytes;
        streamEvents.insert(streamEvents.end(), r.expected.begin(), r.expected.end());
    }
    // Back to back, no sequence may swallow the start of the next.
    EXPECT_EQ(decode({stream}), streamEvents) << "all rows in one stream";
}

// Every row of the capture from kitty 0.26.5 with flags 11, press and release.
const std::vector<Row> kittyCapture = {
    {"left Shift", "\x1b[57441;2u", {sh(ShiftKey::LeftShift, Press)}},
    {"left Shift up", "\x1b[57441;2:3u", {sh(ShiftKey::LeftShift, Release)}},
    {"right Shift", "\x1b[57447;2u", {sh(ShiftKey::RightShift, Press)}},
    {"right Shift up", "\x1b[57447;2:3u", {sh(ShiftKey::RightShift, Release)}},
    {"left Ctrl", "\x1b[57442u", {sh(ShiftKey::LeftCtrl, Press)}},
    {"left Ctrl up", "\x1b[57442;5:3u", {sh(ShiftKey::LeftCtrl, Release)}},
    {"left Alt", "\x1b[57443u", {sh(ShiftKey::LeftAlt, Press)}},
    {"left Alt up", "\x1b[57443;3:3u", {sh(ShiftKey::LeftAlt, Release)}},
    {"Caps Lock on", "\x1b[57358u", {sh(ShiftKey::CapsLock, Press)}},
    {"Caps Lock on up", "\x1b[57358;65:3u", {sh(ShiftKey::CapsLock, Release)}},
    {"Caps Lock off", "\x1b[57358;65u", {sh(ShiftKey::CapsLock, Press)}},
    {"Num Lock on", "\x1b[57360u", {sh(ShiftKey::NumLock, Press)}},
    {"Num Lock on up", "\x1b[57360;129:3u", {sh(ShiftKey::NumLock, Release)}},
    {"a", "\x1b[97u", {ch("a")}},
    {"a up", "\x1b[97;1:3u", {ch("a", Release)}},
    {"a with Shift", "\x1b[97;2u", {ch("a", Press, modifier::Shift)}},
    {"a with Shift up", "\x1b[97;2:3u", {ch("a", Release, modifier::Shift)}},
    {"a with Num Lock", "\x1b[97;129u", {ch("a")}},
    {"a with Num Lock up", "\x1b[97;129:3u", {ch("a", Release)}},
    {"F1", "\x1b[P", {ext(scan::F1)}},
    {"F1 up", "\x1b[1;1:3P", {ext(scan::F1, Release)}},
    {"F2", "\x1b[Q", {ext(scan::F2)}},
    {"F2 up", "\x1b[1;1:3Q", {ext(scan::F2, Release)}},
    {"F3", "\x1b[R", {ext(scan::F3)}},
    {"F3 up", "\x1b[1;1:3R", {ext(scan::F3, Release)}},
    {"F10", "\x1b[21~", {ext(scan::F10)}},
    {"F10 up", "\x1b[21;1:3~", {ext(scan::F10, Release)}},
    {"Home", "\x1b[H", {ext(scan::Home)}},
    {"Home up", "\x1b[1;1:3H", {ext(scan::Home, Release)}},
    {"Delete", "\x1b[3~", {ext(scan::Del)}},
    {"Delete up", "\x1b[3;1:3~", {ext(scan::Del, Release)}},
    {"Insert", "\x1b[2~", {ext(scan::Ins)}},
    {"Insert up", "\x1b[2;1:3~", {ext(scan::Ins, Release)}},
    {"Right", "\x1b[C", {ext(scan::Right)}},
    {"Right up", "\x1b[1;1:3C", {ext(scan::Right, Release)}},
    {"Down", "\x1b[B", {ext(scan::Down)}},
    // Not in the capture: kitty's PAUSE as its keyboard protocol numbers it.
    {"Pause", "\x1b[57362u", {ext(scan::Pause)}},
    {"Pause up", "\x1b[57362;1:3u", {ext(scan::Pause, Release)}},
    {"Down up", "\x1b[1;1:3B", {ext(scan::Down, Release)}},
    {"Enter", "\x1b[13u", {ch(keys::Enter)}},
    {"Enter up", "\x1b[13;1:3u", {ch(keys::Enter, Release)}},
    {"Escape", "\x1b[27u", {ch(keys::Esc)}},
    {"Escape up", "\x1b[27;1:3u", {ch(keys::Esc, Release)}},
    {"Backspace", "\x1b[127u", {ch(keys::Backspace)}},
    {"Backspace up", "\x1b[127;1:3u", {ch(keys::Backspace, Release)}},
    {"Tab", "\x1b[9u", {ch(keys::Tab)}},
    {"Tab up", "\x1b[9;1:3u", {ch(keys::Tab, Release)}},
    {"space", "\x1b[32u", {ch(" ")}},
    {"space up", "\x1b[32;1:3u", {ch(" ", Release)}},
    {"2", "\x1b[50u", {ch("2")}},
    {"2 up", "\x1b[50;1:3u", {ch("2", Release)}},
    {".", "\x1b[46u", {ch(".")}},
    {". up", "\x1b[46;1:3u", {ch(".", Release)}},
    {"/", "\x1b[47u", {ch("/")}},
    {"/ up", "\x1b[47;1:3u", {ch("/", Release)}},
};

// The second parameter is 1 plus the modifier bits, and a number behind its colon is the event
// type. In "97;129:3u" the bits are 128, Num Lock, which the event leaves out, and type 3 is a
// release; without a type it is a press.
TEST(KeyDecoder, KittyCaptureRows) {
    expectTable(kittyCapture);
}

TEST(KeyDecoder, KittyKeysBeyondTheCapture) {
    // Only Shift, Ctrl and Alt reach the event: 69 - 1 = 68 is Caps Lock (64) and Ctrl (4) and
    // gives Ctrl alone, while 9 - 1 = 8 is Super and gives none. In "97:65" the code behind the
    // colon is an alternate one, and the first decides the key.
    expectTable({
        {"auto-repeat", "\x1b[97;1:2u", {ch("a", Repeat)}},
        {"right Ctrl", "\x1b[57448u", {sh(ShiftKey::RightCtrl, Press)}},
        {"right Alt up", "\x1b[57449;3:3u", {sh(ShiftKey::RightAlt, Release)}},
        {"Shift held by its own bit only", "\x1b[57441;1:2u", {sh(ShiftKey::LeftShift, Repeat)}},
        {"newer F3", "\x1b[13~", {ext(scan::F3)}},
        {"newer F3 up", "\x1b[13;1:3~", {ext(scan::F3, Release)}},
        {"F5", "\x1b[15~", {ext(scan::F5)}},
        {"F12", "\x1b[24~", {ext(scan::F12)}},
        {"Ctrl+Alt+a", "\x1b[97;7u", {ch("a", Press, modifier::Ctrl | modifier::Alt)}},
        {"Super is no modifier here", "\x1b[97;9u", {ch("a")}},
        {"Ctrl+Right with Caps Lock", "\x1b[1;69C", {ext(scan::Right, Press, modifier::Ctrl)}},
        {"alternate key codes", "\x1b[97:65;2u", {ch("a", Press, modifier::Shift)}},
        {"keypad 0", "\x1b[57399u", {ch("0")}},
        {"keypad 9 up", "\x1b[57408;129:3u", {ch("9", Release)}},
        {"keypad plus", "\x1b[57413u", {ch("+")}},
        {"keypad Enter", "\x1b[57414u", {ch(keys::Enter)}},
        {"keypad Left", "\x1b[57417u", {ext(scan::Left)}},
        {"keypad Delete", "\x1b[57426u", {ext(scan::Del)}},
        {"e acute", "\x1b[233u", {ch("\x82")}},
        // Keys that type nothing here still count as keys, so that a modifier held with them
        // is a chord.
        {"F13 types nothing", "\x1b[57376u", {ch("")}},
        {"left Super types nothing", "\x1b[57444;9u", {ch("")}},
        {"keypad Begin up", "\x1b[57427;1:3u", {ch("", Release)}},
        {"focus lost", "\x1b[O", {KeyEvent::focusChange(false)}},
        {"focus back", "\x1b[I", {KeyEvent::focusChange(true)}},
    });
}

// What xterm and the Linux console send, and plain text.
const std::vector<Row> legacySequences = {
    {"letter", "a", {ch("a")}},
    {"capital as typed", "A", {ch("A")}},
    {"CR", "\r", {ch(keys::Enter)}},
    {"LF", "\n", {ch(keys::Enter)}},
    {"DEL byte", "\x7f", {ch(keys::Backspace)}},
    {"BS byte", "\x08", {ch(keys::Backspace)}},
    {"TAB", "\t", {ch(keys::Tab)}},
    {"Ctrl+A", "\x01", {ch("\x01")}},
    {"NUL is dropped", std::string(1, '\0'), {}},
    {"SS3 F1", "\x1bOP", {ext(scan::F1)}},
    {"SS3 F2", "\x1bOQ", {ext(scan::F2)}},
    {"SS3 F3", "\x1bOR", {ext(scan::F3)}},
    {"SS3 F4", "\x1bOS", {ext(scan::F4)}},
    {"CSI F4", "\x1b[S", {ext(scan::F4)}},
    {"Shift+F1", "\x1b[1;2P", {ext(scan::F1, Press, modifier::Shift)}},
    {"rxvt F1", "\x1b[11~", {ext(scan::F1)}},
    {"F5", "\x1b[15~", {ext(scan::F5)}},
    {"F6", "\x1b[17~", {ext(scan::F6)}},
    {"F7", "\x1b[18~", {ext(scan::F7)}},
    {"F8", "\x1b[19~", {ext(scan::F8)}},
    {"F9", "\x1b[20~", {ext(scan::F9)}},
    {"F10", "\x1b[21~", {ext(scan::F10)}},
    {"F11", "\x1b[23~", {ext(scan::F11)}},
    {"F12", "\x1b[24~", {ext(scan::F12)}},
    {"Home", "\x1b[H", {ext(scan::Home)}},
    {"Home 1~", "\x1b[1~", {ext(scan::Home)}},
    {"Home 7~", "\x1b[7~", {ext(scan::Home)}},
    {"SS3 Home", "\x1bOH", {ext(scan::Home)}},
    {"End", "\x1b[F", {ext(scan::End)}},
    {"End 4~", "\x1b[4~", {ext(scan::End)}},
    {"End 8~", "\x1b[8~", {ext(scan::End)}},
    {"SS3 End", "\x1bOF", {ext(scan::End)}},
    {"Up", "\x1b[A", {ext(scan::Up)}},
    {"Down", "\x1b[B", {ext(scan::Down)}},
    {"Right", "\x1b[C", {ext(scan::Right)}},
    {"Left", "\x1b[D", {ext(scan::Left)}},
    {"SS3 Up", "\x1bOA", {ext(scan::Up)}},
    {"SS3 Left", "\x1bOD", {ext(scan::Left)}},
    {"PgUp", "\x1b[5~", {ext(scan::PageUp)}},
    {"PgDn", "\x1b[6~", {ext(scan::PageDown)}},
    {"Ins", "\x1b[2~", {ext(scan::Ins)}},
    {"Del", "\x1b[3~", {ext(scan::Del)}},
    {"Ctrl+Right", "\x1b[1;5C", {ext(scan::Right, Press, modifier::Ctrl)}},
    {"Shift+Del", "\x1b[3;2~", {ext(scan::Del, Press, modifier::Shift)}},
    {"Alt+F1", "\x1b[1;3P", {ext(scan::F1, Press, modifier::Alt)}},
    {"Linux console F1", "\x1b[[A", {ext(scan::F1)}},
    {"Linux console F5", "\x1b[[E", {ext(scan::F5)}},
    {"keypad Enter", "\x1bOM", {ch(keys::Enter)}},
    {"keypad 7", "\x1bOw", {ch("7")}},
    {"u umlaut", "\xc3\xbc", {ch("\x81")}},
    {"double line", "\xe2\x95\x90", {ch("\xcd")}},
    {"euro has no code", "\xe2\x82\xac", {}},
    {"emoji has no code", "\xf0\x9f\x98\x80", {}},
    {"ESC then a key", "\x1bx", {ch(keys::Esc), ch("x")}},
    {"ESC ESC sequence", "\x1b\x1b[A", {ch(keys::Esc), ext(scan::Up)}},
};

// The decoder is not told of a kitty keyboard here. CR and LF both give Enter, an ESC before a
// letter is two keys and not Alt, and a character without a code in the code page is used up
// without an event.
TEST(KeyDecoder, LegacySequences) {
    expectTable(legacySequences);
}

// Each row ends with a good key, which shows where the decoder found its footing again: a broken
// sequence must be used up to its end, but not a byte further.
TEST(KeyDecoder, MalformedInputIsDroppedAndWhatFollowsKept) {
    // A byte that breaks off a sequence is not part of the loss: the ESC in "\x1b[1;\x1b[B" starts
    // a new sequence, the "n" after a cut "\xc3" is a key, and 0x01 inside a sequence comes out as
    // Ctrl+A. "\x1b[12;40R" is no F3, since a letter key takes no key number but 1.
    expectTable({
        {"unknown final", "\x1b[99Xa", {ch("a")}},
        {"unknown SS3", "\x1bOZb", {ch("b")}},
        {"unknown tilde number", "\x1b[99~c", {ch("c")}},
        {"unknown event type", "\x1b[97;1:9ud", {ch("d")}},
        {"letter key with a key number", "\x1b[12;40Re", {ch("e")}},
        {"control byte inside",
         "\x1b[1;2\x01"
         "f",
         {ch("\x01"), ch("f")}},
        {"ESC inside restarts", "\x1b[1;\x1b[B", {ext(scan::Down)}},
        {"Linux console prefix cut short by the next key", "\x1b[[\x1b[B", {ext(scan::Down)}},
        {"Linux console prefix cut short by a control byte", "\x1b[[\t", {ch(keys::Tab)}},
        {"intermediate byte", "\x1b[1$pg", {ch("g")}},
        {"private marker late", "\x1b[1?uh", {ch("h")}},
        {"answer to another query", "\x1b[>1;2ci", {ch("i")}},
        {"overlong sequence", "\x1b[" + std::string(200, '1') + "~j", {ch("j")}},
        {"huge number", "\x1b[99999999999999999999uk", {ch("k")}},
        {"stray continuation byte", "\x80l", {ch("l")}},
        {"invalid UTF-8 byte", "\xffm", {ch("m")}},
        {"cut UTF-8", "\xc3n", {ch("n")}},
        {"overlong UTF-8", "\xe0\x80\xafo", {ch("o")}},
        {"surrogate", "\xed\xa0\x80p", {ch("p")}},
    });
}

TEST(KeyDecoder, LoneEscapeWaitsForTheFlush) {
    struct Case {
        std::string bytes;
        Events expected;
        std::string after;  // fed after the flush
        Events afterExpected;
    };
    // An ESC with at most one byte behind it may have been typed by hand and comes out as keys.
    // Anything longer can only be a broken sequence or character and gives nothing.
    const Case cases[] = {
        {"\x1b", {ch(keys::Esc)}, "a", {ch("a")}},
        {"\x1b[", {ch(keys::Esc), ch("[")}, "", {}},
        {"\x1bO", {ch(keys::Esc), ch("O")}, "", {}},
        {"\x1b[1;", {}, "a", {ch("a")}},  // a broken sequence is dropped
        {"\xe2\x95", {}, "b", {ch("b")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        KeyDecoder d;
        Events out;
        d.feed(c.bytes, out);
        // Until the flush the decoder must not guess.
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(d.pending());
        d.flushPending(out);
        EXPECT_FALSE(d.pending());
        EXPECT_EQ(out, c.expected);
        out.clear();
        // The flush has to leave the decoder at its start: an "a" taken as the rest of the old
        // sequence would be lost.
        d.feed(c.after, out);
        EXPECT_EQ(out, c.afterExpected);
    }
}

// The rest of a sequence may come late, as when a network cuts it: every key is the same when
// its bytes are cut anywhere and the rest comes after a delay, as long as it comes within the
// wait. A legacy terminal's lone ESC may be the Escape key, so only its wait is short.
TEST(KeyDecoder, ASequenceCutAnywhereAndDelayedIsStillOneKey) {
    constexpr int lateMs = 1000;            // a lost packet sent again
    constexpr int lateAfterLoneEscMs = 80;  // a slow network's jitter
    for (const bool kitty : {true, false}) {
        // Both operands are tables of the same type, so the loop walks the table itself and not a
        // copy.
        for (const Row& row : kitty ? kittyCapture : legacySequences) {
            const std::string_view all = row.bytes;
            for (std::size_t cut = 1; cut < all.size(); ++cut) {
                SCOPED_TRACE(std::string(kitty ? "kitty " : "legacy ") + row.name + ", cut at " +
                             std::to_string(cut));
                const std::string_view first = all.substr(0, cut);
                // Looks at the last byte and not the length, so that "\x1b\x1b", the first half of
                // an ESC followed by a sequence, also counts as ending in a lone ESC.
                const bool loneEsc = first.back() == '\x1b' && !kitty;
                const std::int64_t late = loneEsc ? lateAfterLoneEscMs : lateMs;
                KeyDecoder d;
                d.setKittyKeyboard(kitty);
                Events out;
                // The first half comes at time 0. The flush at the time of the rest must find
                // nothing due, or the sequence would fall apart into Escape and letters.
                d.feed(first, 0, out);
                d.flushIfDue(late, out);  // the front-end wakes when the rest comes
                d.feed(all.substr(cut), late, out);
                EXPECT_EQ(out, row.expected);
                EXPECT_FALSE(d.pending());
            }
        }
    }
}

// How long a cut sequence may wait for its rest. A lone ESC of a legacy terminal is the Escape
// key: it comes at the latest 200 ms after it was typed, a delay a user does not take for a
// lost key, and it waits at least 10 ms for the rest of a sequence that arrived in two reads.
// Any other cut sequence waits at least half a second, to ride out a resent network packet,
// and at most five seconds, as every wait of the program is bounded.
constexpr std::int64_t escapeAtLeastMs = 10, escapeAtMostMs = 200;
// Together with the delays in the test above this narrows the waits: a legacy lone ESC has to wait
// more than 80 ms and at most 200, another cut sequence more than 1000 ms and at most 5000.
constexpr std::int64_t sequenceAtLeastMs = 500, sequenceAtMostMs = 5000;

TEST(KeyDecoder, ACutSequenceIsGivenUpWhenItsWaitIsOver) {
    struct Case {
        const char* name;
        bool kitty;
        std::string bytes;
        std::int64_t atLeastMs, atMostMs;
        Events expected;
    };
    const Case cases[] = {
        {"legacy lone ESC", false, "\x1b", escapeAtLeastMs, escapeAtMostMs, {ch(keys::Esc)}},
        {"legacy ESC [",
         false,
         "\x1b[",
         sequenceAtLeastMs,
         sequenceAtMostMs,
         {ch(keys::Esc), ch("[")}},
        {"legacy cut sequence", false, "\x1b[1;", sequenceAtLeastMs, sequenceAtMostMs, {}},
        {"kitty lone ESC", true, "\x1b", sequenceAtLeastMs, sequenceAtMostMs, {ch(keys::Esc)}},
        {"kitty cut sequence", true, "\x1b[97;", sequenceAtLeastMs, sequenceAtMostMs, {}},
        {"cut UTF-8", false, "\xe2\x95", sequenceAtLeastMs, sequenceAtMostMs, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder d;
        d.setKittyKeyboard(c.kitty);
        Events out;
        // A key at time 0 and the cut bytes at 500 show that the wait counts from the bytes that
        // are pending, not from the first input.
        d.feed("x", 0, out);
        d.feed(c.bytes, 500, out);
        // Ends the test before the empty optional would be read on the next line.
        ASSERT_TRUE(d.deadline());
        const std::int64_t due = *d.deadline();
        EXPECT_GE(due, 500 + c.atLeastMs);
        EXPECT_LE(due, 500 + c.atMostMs);
        // One millisecond before the deadline nothing may be given up; at the deadline itself it
        // must be. A caller can therefore sleep until exactly that time and flush.
        d.flushIfDue(due - 1, out);
        EXPECT_EQ(out, Events{ch("x")}) << "given up before its own deadline";
        d.flushIfDue(due, out);
        // out is not cleared between the steps, so the "x" from time 0 stands first.
        Events expected{ch("x")};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected);
        EXPECT_FALSE(d.pending());
        // With nothing pending there is no time left to wake up for.
        EXPECT_FALSE(d.deadline());
    }
}

// The wait counts from the last byte that came, not from the first: a sequence whose bytes come
// one by one, each well inside the shortest wait after the one before, is decoded whole however
// long it takes in all.
TEST(KeyDecoder, TheWaitOfACutSequenceCountsFromItsLastByte) {
    constexpr std::int64_t gapMs = sequenceAtLeastMs - 100;
    int tried = 0;
    for (const bool kitty : {true, false}) {
        for (const Row& row : kitty ? kittyCapture : legacySequences) {
            // One sequence of CSI or SS3 alone, four bytes or more.
            const std::string& b = row.bytes;
            if (b.size() < 4 || !(b.starts_with("\x1b[") || b.starts_with("\x1bO")) ||
                b.find('\x1b', 1) != std::string::npos || row.expected.size() != 1)
                continue;
            ++tried;
            SCOPED_TRACE(std::string(kitty ? "kitty " : "legacy ") + row.name);
            KeyDecoder d;
            d.setKittyKeyboard(kitty);
            Events out;
            std::int64_t now = 0;
            d.feed(row.bytes.substr(0, 2), now, out);
            for (std::size_t i = 2; i < row.bytes.size(); ++i) {
                ASSERT_TRUE(d.deadline());
                EXPECT_GE(*d.deadline(), now + sequenceAtLeastMs);
                now += gapMs;
                d.flushIfDue(now, out);  // the front-end wakes when the next byte comes
                d.feed(row.bytes.substr(i, 1), now, out);
            }
            EXPECT_EQ(out, row.expected);
            EXPECT_FALSE(d.pending());
        }
    }
    EXPECT_GE(tried, 10);
}

TEST(KeyDecoder, QueryAnswersAreRepliesNotKeys) {
    const std::string answers = "\x1b[?11u\x1b[?62;c";
    // A reply carries the first number of the answer; the empty second parameter of "\x1b[?62;c"
    // adds nothing.
    const std::vector<TerminalReply> expected = {{TerminalReply::Kind::KittyFlags, 11},
                                                 {TerminalReply::Kind::DeviceAttributes, 62}};
    // Runs from 0 to the full length, so the first and the last round also feed an empty piece.
    for (std::size_t cut = 0; cut <= answers.size(); ++cut) {
        KeyDecoder d;
        Events out;
        d.feed(std::string_view(answers).substr(0, cut), out);
        d.feed(std::string_view(answers).substr(cut), out);
        EXPECT_TRUE(out.empty()) << "cut at " << cut;
        EXPECT_EQ(d.takeReplies(), expected) << "cut at " << cut;
        // Taking the replies empties the list, so no answer is seen twice.
        EXPECT_TRUE(d.takeReplies().empty());
    }
    // Keys typed around the answers stay keys, in order.
    KeyDecoder d;
    Events out;
    // The answers stand between the letters without a gap, so one that took a byte too many would
    // swallow the "y" or the "z".
    d.feed("x\x1b[?0uy\x1b[?1;2cz", out);
    EXPECT_EQ(out, (Events{ch("x"), ch("y"), ch("z")}));
    EXPECT_EQ(d.takeReplies(),
              (std::vector<TerminalReply>{{TerminalReply::Kind::KittyFlags, 0},
                                          {TerminalReply::Kind::DeviceAttributes, 1}}));

    // A flood of answers nobody takes is kept to a few.
    std::string flood;
    for (int i = 0; i < 10000; ++i) flood += "\x1b[?1u";
    d.feed(flood, out);
    const std::size_t kept = d.takeReplies().size();
    // Two is the least that must be kept: the start-up asks two questions, and both answers can
    // arrive in one read.
    EXPECT_GE(kept, 2u);
    EXPECT_LE(kept, 64u);
}

}  // namespace
}  // namespace terminal
}  // namespace voxline
