// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "platform/terminal/key_decoder.hpp"
#include "support/key_notation.hpp"
#include "support/pty_process.hpp"

namespace voxline::testing {
namespace {

// A new decoder for each call, so that a sequence left half read in one string cannot colour the
// next. The flush has to follow the feed: until then an ESC at the end could still be the start of
// a longer sequence.
std::vector<KeyEvent> decoded(const std::string& bytes) {
    terminal::KeyDecoder d;
    std::vector<KeyEvent> out;
    d.feed(bytes, out);
    d.flushPending(out);  // a trailing lone ESC is the Escape key
    return out;
}

// The events the notation itself stands for, strokes flattened in order. With pressesOnly the
// releases are dropped but repeats stay, since the filter tests for Release alone.
std::vector<KeyEvent> scripted(std::string_view notation, bool pressesOnly) {
    std::vector<KeyEvent> out;
    for (const Stroke& s : parseKeys(notation))
        for (const KeyEvent& e : s.events)
            if (!pressesOnly || e.action != KeyAction::Release) out.push_back(e);
    return out;
}

// Two routes from one notation must meet: to bytes and back through the decoder, and straight
// through parseKeys. A mistake made alike in the encoder and the decoder would pass here, which is
// why the next test pins literal bytes.
TEST(TerminalBytes, AgreeWithTheKeyDecoder) {
    const char* const both[] = {"a",        "z",
                                "1",        "<enter>",
                                "<esc>",    "<bs>",
                                "<tab>",    "<space>",

                                "<f1>",     "<f2>",
                                "<f3>",     "<f4>",
                                "<f5>",     "<f6>",
                                "<f7>",     "<f8>",
                                "<f9>",     "<f10>",
                                "<home>",   "<end>",
                                "<del>",    "<ins>",
                                "<right>",  "<down>",
                                "<up>",     "<left>",
                                "<pgup>",   "<pgdn>",
                                "<a:down>", "t<space>ts.<enter><f10>"};
    for (const char* n : both) {
        EXPECT_EQ(decoded(terminalBytes(n, TerminalKind::Kitty)), scripted(n, false))
            << "kitty " << n;
        EXPECT_EQ(decoded(terminalBytes(n, TerminalKind::Legacy)), scripted(n, true))
            << "legacy " << n;
    }
    // Legacy bytes lose part of these strokes, so no round trip is asked of them there:
    // `<a:repeat>` becomes a plain a, `<s-a>` the same byte as `A`, and `<a:up>` nothing.
    const char* const kittyOnly[] = {"<a:repeat>", "<a:up>", "<c-a>", "<s-a>",
                                     "<lshift:down>a<lshift:up>"};
    for (const char* n : kittyOnly)
        EXPECT_EQ(decoded(terminalBytes(n, TerminalKind::Kitty)), scripted(n, false))
            << "kitty " << n;
    // A legacy terminal has no keys pressed alone and never reports a release.
    for (const char* n :
         {"<lshift>", "<rshift>", "<lctrl>", "<rctrl>", "<lalt>", "<ralt>", "<caps>"}) {
        EXPECT_EQ(decoded(terminalBytes(n, TerminalKind::Kitty)), scripted(n, false))
            << "kitty " << n;
        // Refused rather than turned into an empty string, so a script that depends on a lone
        // modifier fails at once on a legacy terminal. The release of an ordinary key, below, is
        // accepted and costs no bytes.
        EXPECT_THROW(terminalBytes(n, TerminalKind::Legacy), std::invalid_argument) << n;
    }
    EXPECT_EQ(terminalBytes("<a:up>", TerminalKind::Legacy), "");
}

TEST(TerminalBytes, MatchWhatTerminalsSend) {
    // In the kitty rows the number after the semicolon is one plus the modifier bits (Shift 1, Alt
    // 2, Ctrl 4, Caps Lock 64), and :3 marks a release. So `<c-a>` carries 1 + 4 = 5 and the
    // release of `<caps>` 1 + 64 = 65. The key is named by its unshifted code: `A` is 97 with
    // Shift.
    const std::tuple<const char*, TerminalKind, std::string> rows[] = {
        {"a", TerminalKind::Kitty, "\x1b[97u\x1b[97;1:3u"},
        {"A", TerminalKind::Kitty, "\x1b[97;2u\x1b[97;2:3u"},
        {"<lshift>", TerminalKind::Kitty, "\x1b[57441;2u\x1b[57441;2:3u"},
        {"<lctrl>", TerminalKind::Kitty, "\x1b[57442u\x1b[57442;5:3u"},
        {"<lalt>", TerminalKind::Kitty, "\x1b[57443u\x1b[57443;3:3u"},
        {"<caps>", TerminalKind::Kitty, "\x1b[57358u\x1b[57358;65:3u"},
        {"<f1>", TerminalKind::Kitty, "\x1b[P\x1b[1;1:3P"},
        {"<f10>", TerminalKind::Kitty, "\x1b[21~\x1b[21;1:3~"},
        {"<enter>", TerminalKind::Kitty, "\x1b[13u\x1b[13;1:3u"},
        {"<bs>", TerminalKind::Kitty, "\x1b[127u\x1b[127;1:3u"},
        {"<lt>", TerminalKind::Kitty, "\x1b[44;2u\x1b[44;2:3u"},
        {"A", TerminalKind::Legacy, "A"},
        {"<bs>", TerminalKind::Legacy, "\x7f"},
        {"<enter>", TerminalKind::Legacy, "\r"},
        {"<f1>", TerminalKind::Legacy, "\x1bOP"},
        {"<f5>", TerminalKind::Legacy, "\x1b[15~"},
        {"<home>", TerminalKind::Legacy, "\x1b[H"},
        {"<c-a>", TerminalKind::Legacy, "\x01"},
        {"<s-a>", TerminalKind::Legacy, "A"},
        {"<a:repeat>", TerminalKind::Legacy, "a"},
        {"<c-a>", TerminalKind::Kitty, "\x1b[97;5u\x1b[97;5:3u"},
    };
    for (const auto& [notation, kind, bytes] : rows)
        EXPECT_EQ(terminalBytes(notation, kind), bytes) << notation;
    // A pause is time, which a byte string cannot hold.
    EXPECT_THROW(terminalBytes("<pause:10>", TerminalKind::Kitty), std::invalid_argument);
}

TEST(PtyProcess, RunsAProgramOnItsOwnTerminal) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("voxline-pty-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    PtyOptions o;
    o.program = "/bin/sh";
    // The read is a gate: the shell prints the first size, then blocks until the test sends a
    // line, and measures again after it. Exit status 3 cannot be mistaken for an ordinary success.
    o.args = {"-c",
              "echo \"$GREETING in $(pwd) on $(stty size)\"; read line; echo \"got $line\"; "
              "stty size; exit 3"};
    o.workDir = dir;
    o.env = {{"GREETING", "hello"}};
    o.rows = 30;
    o.columns = 90;
    PtyProcess p(o);
    // The temporary folder may be a symbolic link; canonical resolves it to match the path pwd
    // prints.
    EXPECT_TRUE(
        p.waitForText("hello in " + std::filesystem::canonical(dir).string() + " on 30 90", 10000))
        << p.screen().dump();
    // Resize before the line is sent: once read returns, the second stty may run at any moment and
    // must find 40 by 120. The \r is what Enter sends, and the terminal's input mode makes it the
    // newline that ends read.
    p.resize(40, 120);
    p.write("abc\r");
    EXPECT_TRUE(p.waitForText("got abc", 10000)) << p.screen().dump();
    EXPECT_TRUE(p.waitForText("40 120", 10000)) << p.screen().dump();
    const auto status = p.waitExit(10000);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3);
    std::filesystem::remove_all(dir);
}

// A wait that runs out returns no status and leaves the program running, so it can still be
// signalled and waited for again. The sleep must outlast the first deadline. It does not handle
// SIGTERM, hence a death by signal and not an exit code.
TEST(PtyProcess, SignalsAndDeadlines) {
    PtyOptions o;
    o.program = "/bin/sleep";
    o.args = {"30"};
    PtyProcess p(o);
    EXPECT_FALSE(p.waitExit(100).has_value()) << "still running at the deadline";
    p.signal(SIGTERM);
    const auto status = p.waitExit(10000);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
}

}  // namespace
}  // namespace voxline::testing
