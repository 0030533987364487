// SPDX-License-Identifier: GPL-3.0-or-later
// The real voxline program in its own window on a private X server: started without a
// terminal it opens the window, real X key events reach it (the keys pressed alone too), and
// the screenshot shows the cells in the console font and the border colour. A stop request and
// a display that goes away save the files.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/desktop.hpp"
#include "support/required.hpp"
#include "support/scoped_env.hpp"
#include "support/test_files.hpp"
#include "support/vga_reference.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"

namespace voxline {
namespace {

using testing::Screenshot;
using testing::TempDir;
using testing::vgaPalette;
using testing::Xvfb;

// The colour scheme "Color" by its colour numbers.
constexpr int textColour = 14, backColour = 1, borderColour = 1, statusForeColour = 0,
              statusBackColour = 7, listColour = 7;

constexpr int waitMs = 20000;  // generous: only a failing test waits this long

class WindowProgram : public ::testing::Test {
  protected:
    void SetUp() override { bringUp("1600x1200x24"); }
    // A display of the size given ("WxHxDepth"), the files, and the program on it; with
    // withDesktop_, a window manager and another application's window too.
    void bringUp(const std::string& screen) {
        program_.reset();
        other_.reset();
        manager_.reset();
        xvfb_ = std::make_unique<Xvfb>(screen);
        VOXLINE_REQUIRE(xvfb_->running(), "Xvfb cannot start here");
        if (withDesktop_) {
            manager_ = std::make_unique<testing::WindowManager>(*xvfb_);
            ASSERT_TRUE(manager_->running()) << "openbox did not start";
            other_ = std::make_unique<testing::OtherWindow>(*xvfb_);
            ASSERT_FALSE(other_->id().empty());
        }
        // The colour scheme "Color", so that the border differs from the text area.
        std::ofstream(dir_.path() / "Voxline.cfg", std::ios::binary)
            << "9\r\n2\r\n1\r\nL\r\n1\r\n0\r\n\r\n\r\nO\r\n1\r\n";
        std::ofstream(dir_.path() / "Word.dic", std::ios::binary) << "WINE\r\nwyne\r\n";
        std::ofstream(dir_.path() / "Macro.Lst", std::ios::binary) << "T\r\nthe\r\nthe\r\n";
        start();
    }
    void start() {
        program_ = std::make_unique<testing::WindowProcess>(*xvfb_, dir_.path(),
                                                            std::vector<std::string>{"/S"});
        window_ = program_->window();
        ASSERT_FALSE(window_.empty()) << "no window appeared: " << whatWasSeen();
        // A window manager gives the focus to the window it maps; it is asked as a user would.
        ASSERT_TRUE(
            xdo((withDesktop_ ? "windowactivate --sync " : "windowfocus --sync ") + window_));
    }

    // What the search saw when it found no window: whether the program still runs, its
    // stderr, its threads and X's tree of windows.
    std::string whatWasSeen() {
        const pid_t pid = program_->pid();
        const bool running = pid > 0 && ::kill(pid, 0) == 0;
        std::string seen = running ? "the program still runs" : "the program ended";
        seen += "\nstderr: " + testing::bytesOf(dir_.path() / "stderr.txt");
        if (running)
            seen += "\nthreads:\n" +
                    testing::runOnDisplay(*xvfb_, "cd /proc/" + std::to_string(pid) +
                                                      "/task && for t in *; do echo \"$t $(cat "
                                                      "$t/comm) $(cat $t/wchan)\"; cat $t/stack; "
                                                      "done 2>&1")
                        .value_or("(not read)");
        seen += "\nthe window manager's clients: " +
                testing::runOnDisplay(*xvfb_, "xprop -root _NET_CLIENT_LIST 2>&1").value_or("");
        const auto tree = testing::runOnDisplay(*xvfb_, "xwininfo -root -tree 2>&1");
        seen += "\nX's windows:\n" + tree.value_or("(xwininfo failed)");
        return seen;
    }

    bool xdo(const std::string& args) {
        return testing::runOnDisplay(*xvfb_, "xdotool " + args).has_value();
    }

    std::optional<int> waitForExit() { return program_->waitForExit(waitMs); }

    // How many pixels of a cell differ from the VGA glyph of code in the colours fg on bg.
    int cellErrors(const Screenshot& s, int row, int column, std::uint8_t code, int fg, int bg) {
        const testing::TextArea a = testing::textAreaIn(s.width, s.height);
        int wrong = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const int px = a.x + ((column - 1) * 8 + x) * a.scale;
                const int py = a.y + ((row - 1) * 16 + y) * a.scale;
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) return 8 * 16;
                wrong += s.at(px, py) != vgaPalette[vga_.ink(code, x, y) ? fg : bg];
            }
        }
        return wrong;
    }

    // Takes screenshots until row 1 begins with text, or the wait is over.
    std::optional<Screenshot> waitForRow1(const std::string& text) {
        return waitForRow(1, text, textColour, backColour);
    }

    // Takes screenshots until the row begins with text in fg on bg, or the wait is over.
    std::optional<Screenshot> waitForRow(int row, const std::string& text, int fg, int bg) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::optional<Screenshot> s;
        while (std::chrono::steady_clock::now() < end) {
            s = testing::screenshot(*xvfb_, window_);
            if (s) {
                int wrong = 0;
                for (std::size_t i = 0; i < text.size(); ++i)
                    wrong += cellErrors(*s, row, static_cast<int>(i) + 1,
                                        static_cast<std::uint8_t>(text[i]), fg, bg);
                if (wrong == 0) return s;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return std::nullopt;
    }

    // The talk screen is up once the border shows its colour and row 16 its double line.
    bool waitForTalkScreen() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto s = testing::screenshot(*xvfb_, window_);
            if (s && s->at(0, 0) == vgaPalette[borderColour] &&
                cellErrors(*s, 16, 1, 205, listColour, backColour) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    bool withDesktop_ = false;
    std::unique_ptr<Xvfb> xvfb_;
    std::unique_ptr<testing::WindowManager> manager_;
    std::unique_ptr<testing::OtherWindow> other_;
    TempDir dir_;
    testing::VgaFont vga_;
    std::unique_ptr<testing::WindowProcess> program_;
    std::string window_;
};

TEST_F(WindowProgram, KeysFromXReachTheProgramAndTheCellsAndBorderAreDrawn) {
    ASSERT_TRUE(xdo("key Return"));  // past the demonstration notice
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("type --delay 60 'hi '"));
    // Caps Lock alone: the program's own capitals, whatever the X server's lock does.
    ASSERT_TRUE(xdo("key Caps_Lock"));
    ASSERT_TRUE(xdo("type --delay 60 'ab'"));
    const auto shot = waitForRow1("Hi AB");
    ASSERT_TRUE(shot) << "row 1 never showed \"Hi AB\"";
    EXPECT_EQ(shot->at(0, 0), vgaPalette[borderColour]);
    EXPECT_EQ(shot->at(shot->width - 1, shot->height - 1), vgaPalette[borderColour]);
    const testing::TextArea a = testing::textAreaIn(shot->width, shot->height);
    EXPECT_EQ(shot->at(a.x - 1, a.y - 1), vgaPalette[borderColour]);

    ASSERT_TRUE(xdo("key Caps_Lock F10"));
    const auto status = waitForExit();
    ASSERT_TRUE(status) << "F10 did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

// Every signal whose default would end the program quietly, as the terminal front-end takes
// them, the real-time ones included.
TEST_F(WindowProgram, AStopRequestWhileIdleSavesTheFiles) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
                    SIGPWR, SIGTRAP, SIGSYS, SIGRTMIN, SIGRTMAX}) {
        if (!program_) start();
        ASSERT_TRUE(xdo("key Return"));
        ASSERT_TRUE(waitForTalkScreen()) << strsignal(sig);
        std::filesystem::remove(dir_.path() / "Word.dic");
        ::kill(program_->pid(), sig);
        const std::optional<int> status = waitForExit();
        ASSERT_TRUE(status) << strsignal(sig) << " did not wake the program";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << strsignal(sig);
        EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n") << strsignal(sig);
        program_.reset();
    }
}

TEST_F(WindowProgram, AltPressedAloneOpensTheMacroMenu) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("type --delay 60 't'"));
    ASSERT_TRUE(xdo("key Alt_L"));
    EXPECT_TRUE(waitForRow(20, "Enter Macro = t", statusForeColour, statusBackColour))
        << "the macro menu never came";
    ASSERT_TRUE(xdo("key Escape F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, AGermanKeyboardLayoutTypesItsOwnCharacters) {
    VOXLINE_REQUIRE(testing::runOnDisplay(*xvfb_, "setxkbmap -layout de"),
                    "setxkbmap cannot switch the layout here");
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    // z and y trade places on a German keyboard, and the double quote is Shift 2.
    ASSERT_TRUE(xdo("type --delay 60 'zy\"'"));
    EXPECT_TRUE(waitForRow1("Zy\"")) << "row 1 never showed Zy\"";
    ASSERT_TRUE(xdo("key F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, ClosingTheWindowSavesTheFilesAsF10Does) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    std::filesystem::remove(dir_.path() / "Word.dic");
    ASSERT_TRUE(testing::askWindowToClose(*xvfb_, window_));
    const auto status = waitForExit();
    ASSERT_TRUE(status) << "closing the window did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n");
}

TEST_F(WindowProgram, AWindowResizedToOnePixelAndBackKeepsWorking) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("windowsize --sync " + window_ + " 1 1"));
    ASSERT_TRUE(xdo("type --delay 60 'ok'"));
    ASSERT_TRUE(xdo("windowsize --sync " + window_ + " 1400 900"));
    const auto shot = waitForRow1("Ok");
    ASSERT_TRUE(shot) << "row 1 never showed \"Ok\"";
    EXPECT_EQ(testing::textAreaIn(shot->width, shot->height).scale, 2);
    ASSERT_TRUE(xdo("key F10"));
    EXPECT_TRUE(waitForExit());
}

// The cursor as a blank cell shows it: lit when the cell has ink in the text colour, all of it
// in the lower half (the PC's cursor is an underline), unlit when the cell is all background.
enum class CursorSeen { Lit, Unlit, Neither };

// The README: "The cursor blinks for ten seconds after the last key and then stays lit, so that
// an idle program uses no CPU". First the blink is seen in both phases, which proves that the
// cell read is the cursor's; then, more than ten seconds after the last key, every screenshot
// over several seconds (many blink periods of any PC-like rate) finds it lit.
TEST_F(WindowProgram, TheIdleCursorStaysLitAfterTenSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto cursorAt = [&](const Screenshot& s, int row, int column) {
        const testing::TextArea a = testing::textAreaIn(s.width, s.height);
        int ink = 0, inkInUpperHalf = 0, other = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t p = s.at(a.x + ((column - 1) * 8 + x) * a.scale,
                                             a.y + ((row - 1) * 16 + y) * a.scale);
                if (p == vgaPalette[textColour]) {
                    ++ink;
                    inkInUpperHalf += y < 8;
                } else if (p != vgaPalette[backColour]) {
                    ++other;
                }
            }
        }
        if (other > 0 || inkInUpperHalf > 0) return CursorSeen::Neither;
        return ink > 0 ? CursorSeen::Lit : CursorSeen::Unlit;
    };
    const auto seenNow = [&] {
        const auto s = testing::screenshot(*xvfb_, window_);
        return s ? cursorAt(*s, 1, 3) : CursorSeen::Neither;
    };

    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("type --delay 60 'hi'"));
    ASSERT_TRUE(waitForRow1("Hi")) << "row 1 never showed \"Hi\"";
    // Every key event was sent before now, so the program's idle time is at least the time
    // since then.
    const auto lastKey = Clock::now();

    bool lit = false, unlit = false;
    while (!(lit && unlit) && Clock::now() < lastKey + std::chrono::seconds(8)) {
        const CursorSeen c = seenNow();
        lit |= c == CursorSeen::Lit;
        unlit |= c == CursorSeen::Unlit;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    ASSERT_TRUE(lit && unlit) << "the cursor at row 1, column 3 was not seen blinking: lit " << lit
                              << ", unlit " << unlit;

    std::this_thread::sleep_until(lastKey + std::chrono::seconds(11));
    int shots = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(4); Clock::now() < end; ++shots) {
        EXPECT_EQ(seenNow(), CursorSeen::Lit) << "screenshot " << shots << " after the idle time";
        std::this_thread::sleep_for(std::chrono::milliseconds(170));
    }
    EXPECT_GE(shots, 2);

    ASSERT_TRUE(xdo("key F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, ADisplayThatGoesAwaySavesTheFiles) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    std::filesystem::remove(dir_.path() / "Word.dic");
    xvfb_->stop();
    ASSERT_TRUE(waitForExit()) << "the program did not end with its display";
    EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n");
}

// Another X client destroys the window, or kills the program's connection (xkill, xdotool
// windowkill): the files are saved as when the display goes away, and the run ends with
// status 0, since nothing was lost.
TEST_F(WindowProgram, AWindowDestroyedByAnotherClientSavesTheFilesAndEndsWell) {
    for (const std::string way : {"destroyed", "killed"}) {
        if (!program_) start();
        ASSERT_TRUE(xdo("key Return"));
        ASSERT_TRUE(waitForTalkScreen()) << way;
        std::filesystem::remove(dir_.path() / "Word.dic");
        if (way == "destroyed")
            ASSERT_TRUE(testing::destroyWindow(*xvfb_, window_));
        else
            ASSERT_TRUE(xdo("windowkill " + window_));
        ASSERT_TRUE(xdo("key F1"));  // something to draw for the program, if it still runs
        const std::optional<int> status = waitForExit();
        ASSERT_TRUE(status) << way << ": the program did not end without its window";
        const std::string stderrText = testing::bytesOf(dir_.path() / "stderr.txt");
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << way << ": " << *status << ", stderr:\n"
            << stderrText;
        EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n") << way;
        program_.reset();
    }
}

// No size asked of the window ends the program, up to the largest that X allows.
TEST_F(WindowProgram, AHugeWindowKeepsWorking) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("windowsize --sync " + window_ + " 32767 32767"));
    ASSERT_TRUE(xdo("type --delay 60 'ok'"));
    ASSERT_TRUE(xdo("windowsize --sync " + window_ + " 1312 832"));
    EXPECT_TRUE(waitForRow1("Ok")) << "the program did not live through the huge size";
    std::filesystem::remove(dir_.path() / "Word.dic");
    ASSERT_TRUE(xdo("key F10"));
    const auto status = waitForExit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n");
}

// A font VOXLINE_FONT names that is not there is said at the start, and the VGA font serves.
TEST_F(WindowProgram, AnOwnFontThatIsMissingIsSaidAtTheStart) {
    testing::ScopedEnv font("VOXLINE_FONT", (dir_.path() / "no-such-font.psf").string());
    bringUp("1600x1200x24");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(xdo("key Return"));  // past the banner
    EXPECT_TRUE(waitForRow(3, "VOXLINE_FONT names " + dir_.path().string(), textColour, backColour))
        << "the missing font was not said";
}

// The program among other windows on a desktop with a real window manager (openbox).
class DesktopProgram : public WindowProgram {
  protected:
    DesktopProgram() { withDesktop_ = true; }

    // Polls the X server's Caps Lock until it is as wanted, or the wait is over.
    bool waitForCapsLock(bool on) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            if (testing::capsLockOn(*xvfb_) == on) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool waitForActiveWindow(const std::string& id) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        const unsigned long want = std::strtoul(id.c_str(), nullptr, 0);
        while (std::chrono::steady_clock::now() < end) {
            const auto out = testing::runOnDisplay(*xvfb_, "xdotool getactivewindow");
            if (out && std::strtoul(out->c_str(), nullptr, 0) == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// Caps Lock pressed in the program gives the program's own capitals; the X server's lock,
// which the key toggles too, is set back whenever the user leaves: another window, F10, a stop
// request, the window closed.
TEST_F(DesktopProgram, TheDesktopsCapsLockIsLeftAsItWasFound) {
    ASSERT_EQ(testing::capsLockOn(*xvfb_), false);
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("key Caps_Lock"));
    ASSERT_TRUE(xdo("type --delay 60 'ab'"));
    ASSERT_TRUE(waitForRow1("AB"));
    EXPECT_EQ(testing::capsLockOn(*xvfb_), true) << "the key did not reach the X server";
    ASSERT_TRUE(xdo("windowactivate --sync " + other_->id()));
    EXPECT_TRUE(waitForCapsLock(false)) << "switching windows left the desktop's Caps Lock on";
    ASSERT_TRUE(xdo("windowactivate --sync " + window_));
    ASSERT_TRUE(waitForActiveWindow(window_));
    ASSERT_TRUE(xdo("key Caps_Lock"));  // the program's capitals off, the X server's lock on
    ASSERT_TRUE(xdo("type --delay 60 'c'"));
    ASSERT_TRUE(waitForRow1("ABc"));
    EXPECT_EQ(testing::capsLockOn(*xvfb_), true);
    ASSERT_TRUE(xdo("key F10"));
    ASSERT_TRUE(waitForExit());
    EXPECT_EQ(testing::capsLockOn(*xvfb_), false) << "F10 left the desktop's Caps Lock on";

    for (const std::string way : {"SIGTERM", "close"}) {
        start();
        ASSERT_TRUE(xdo("key Return"));
        ASSERT_TRUE(waitForTalkScreen()) << way;
        ASSERT_TRUE(xdo("key Caps_Lock"));
        ASSERT_TRUE(waitForCapsLock(true)) << way;
        if (way == "SIGTERM")
            ::kill(program_->pid(), SIGTERM);
        else
            ASSERT_TRUE(testing::askWindowToClose(*xvfb_, window_));
        ASSERT_TRUE(waitForExit()) << way;
        EXPECT_EQ(testing::capsLockOn(*xvfb_), false) << way << " left the Caps Lock on";
    }
}

// Alt+Tab to another window and back, and Ctrl+Alt+T, fire no trap: the typing goes on where
// it was. Alt tapped alone still opens the macro menu.
TEST_F(DesktopProgram, ModifiersThatStartAShortcutFireNoTrap) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("type --delay 60 'hi t'"));
    ASSERT_TRUE(waitForRow1("Hi t"));
    ASSERT_TRUE(xdo("key alt+Tab"));
    ASSERT_TRUE(waitForActiveWindow(other_->id())) << "openbox did not switch windows";
    ASSERT_TRUE(xdo("windowactivate --sync " + window_));
    ASSERT_TRUE(waitForActiveWindow(window_));
    ASSERT_TRUE(xdo("key ctrl+alt+t"));
    ASSERT_TRUE(xdo("type --delay 60 'x'"));
    EXPECT_TRUE(waitForRow1("Hi tx")) << "a shortcut's modifier fired its trap";
    ASSERT_TRUE(xdo("key Alt_L"));
    EXPECT_TRUE(waitForRow(20, "Enter Macro = tx", statusForeColour, statusBackColour))
        << "Alt tapped alone did not open the macro menu";
    ASSERT_TRUE(xdo("key Escape F10"));
    EXPECT_TRUE(waitForExit());
}

// The text area measured on the screen: whatever is not the border colour. The talk area of
// the scheme "Color" has the border's blue, but the status line on row 25 spans the whole
// width and ends the text area at the bottom; the text area is centred, so its top lies as
// far from the window's top as its bottom from the window's bottom.
struct TextBox {
    int left = 0, right = -1, bottom = -1, height = 0;  // inclusive
    int w() const { return right - left + 1; }
    int h() const { return 2 * bottom - height + 2; }
};
TextBox textBox(const Screenshot& s, std::uint32_t border) {
    TextBox b{s.width, -1, -1, s.height};
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) != border) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The text takes the largest size that fits: exactly a whole multiple where one fills at least
// 80% of the side that binds, and at least 80% of that side everywhere, full screen too.
TEST_F(DesktopProgram, TheTextFillsTheWindowAndTheScreen) {
    const struct {
        const char* screen;
        bool fullScreen;
        int w, h;    // the window's inside
        int wholeW;  // the text area's width when a whole multiple is expected, else 0
    } cases[] = {
        {"1600x1200x24", false, 1344, 864, 1280},  // 2 x 640 fills 95% of the width
        {"1600x1200x24", false, 1024, 768, 0},     // 1 x 640 would fill 62%
        {"1366x768x24", true, 1366, 768, 0},       // 1 x 400 would fill 52% of the height
        {"1920x1080x24", true, 1920, 1080, 0},     // 2 x 400 would fill 74%
        {"1280x1024x24", true, 1280, 1024, 1280},  // 2 x 640 fills the width
    };
    for (const auto& c : cases) {
        const std::string at = std::string(c.screen) + (c.fullScreen ? " full screen" : "");
        bringUp(c.screen);
        ASSERT_FALSE(HasFatalFailure()) << at;
        // The talk screen is recognised at a whole multiple: the font's own size, to begin with.
        ASSERT_TRUE(xdo("windowsize --sync " + window_ + " 672 432"));
        ASSERT_TRUE(xdo("key Return"));
        ASSERT_TRUE(waitForTalkScreen()) << at;
        ASSERT_TRUE(xdo(c.fullScreen ? std::string("key F11")
                                     : "windowsize --sync " + window_ + " " + std::to_string(c.w) +
                                           " " + std::to_string(c.h)));
        // Measured once the window has its size and the text area is drawn for it: centred.
        std::optional<TextBox> box;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!box && std::chrono::steady_clock::now() < end) {
            const auto s = testing::screenshot(*xvfb_, window_);
            const std::uint32_t border = vgaPalette[borderColour];
            // A frame drawn for this size has the border colour in its corners.
            if (s && s->width == c.w && s->height == c.h && s->at(0, 0) == border &&
                s->at(c.w - 1, c.h - 1) == border) {
                const TextBox b = textBox(*s, border);
                if (b.w() > 0 && std::abs(b.left - (c.w - 1 - b.right)) <= 1) box = b;
            }
            if (!box) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(box) << at << ": the window never showed a centred text area at its size";
        // The side that binds, and the share of it that the text area covers.
        const bool widthBinds = c.w * 400 <= c.h * 640;
        const double covered =
            widthBinds ? static_cast<double>(box->w()) / c.w : static_cast<double>(box->h()) / c.h;
        EXPECT_GE(covered, 0.8) << at;
        // The shape is kept: 640 x 400 is 8 x 5.
        EXPECT_NEAR(static_cast<double>(box->w()) / box->h(), 1.6, 0.01) << at;
        if (c.wholeW) {
            EXPECT_EQ(box->w(), c.wholeW) << at;
            EXPECT_EQ(box->h(), c.wholeW * 400 / 640) << at;
        }
        ASSERT_TRUE(xdo("key F10"));
        EXPECT_TRUE(waitForExit()) << at;
    }
}

// From the desktop the window opens as large as the work area allows (90% of it, a 16-pixel
// border around the text), not at the font's own size.
TEST_F(DesktopProgram, TheWindowOpensAsLargeAsTheWorkAreaAllows) {
    const struct {
        const char* screen;
        int w, h;
    } cases[] = {
        {"1366x768x24", 1054 + 32, 659 + 32},   // 768 * 0.9 - 32 = 659 binds, 1x would be small
        {"1920x1080x24", 1280 + 32, 800 + 32},  // 2x fits well
    };
    for (const auto& c : cases) {
        bringUp(c.screen);
        ASSERT_FALSE(HasFatalFailure()) << c.screen;
        const auto geometry = testing::runOnDisplay(*xvfb_, "xdotool getwindowgeometry " + window_);
        ASSERT_TRUE(geometry) << c.screen;
        const std::string want = std::to_string(c.w) + "x" + std::to_string(c.h);
        EXPECT_NE(geometry->find("Geometry: " + want), std::string::npos)
            << c.screen << ": " << *geometry;
    }
}

// A start from the desktop's menu that fails (its data folder cannot be made) has no terminal to
// say why in: the reason is shown in a box on the desktop, and the program ends once it is
// dismissed.
TEST(DesktopStart, AStartThatFailsShowsWhyInABoxOnTheDesktop) {
    Xvfb x("1024x768x24");
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    TempDir dir;
    std::ofstream(dir.path() / "not-a-folder") << "a file where the data folder would go\n";
    testing::ScopedEnv home("HOME", dir.path().string());
    testing::ScopedEnv data("XDG_DATA_HOME", (dir.path() / "not-a-folder").string());
    testing::WindowProcess program(x, dir.path(), {"--folder-from-desktop"}, false);
    // The box's title is UTF-8 of a type xdotool does not read: it is found in X's own tree.
    std::string id;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (id.empty() && std::chrono::steady_clock::now() < end) {
        const auto tree = testing::runOnDisplay(x, "xwininfo -root -tree");
        const std::size_t at = tree ? tree->find(" \"VOXLINE\"") : std::string::npos;
        if (at != std::string::npos) {
            const std::size_t from = tree->rfind("0x", at);
            id = tree->substr(from, at - from);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ASSERT_FALSE(id.empty()) << "no box appeared: " << testing::bytesOf(dir.path() / "stderr.txt");
    EXPECT_FALSE(program.waitForExit(300)) << "the program ended before the box was dismissed";
    ASSERT_TRUE(testing::runOnDisplay(
        x, "xdotool windowfocus --sync " + id + " key --clearmodifiers Return"));
    const auto status = program.waitForExit(waitMs);
    ASSERT_TRUE(status) << "the box was not dismissed";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
    EXPECT_NE(testing::bytesOf(dir.path() / "stderr.txt").find("not-a-folder"), std::string::npos);
}

// The programs the tests start keep their files in a home of the test process's own: openbox
// writes its cache there, never into the home of the one who runs the tests.
TEST(TestHome, TheProgramsTheTestsStartKeepTheirFilesInAHomeOfTheirOwn) {
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::filesystem::path(home), std::filesystem::path(user->pw_dir));
    for (const char* v : {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        const char* d = std::getenv(v);
        ASSERT_NE(d, nullptr) << v;
        EXPECT_TRUE(std::string_view(d).starts_with(home)) << v << "=" << d;
    }
    Xvfb x("800x600x24");
    VOXLINE_REQUIRE(x.running(), "Xvfb cannot start here");
    {
        testing::WindowManager wm(x);
        ASSERT_TRUE(wm.running()) << "openbox did not start";
    }
    EXPECT_TRUE(
        std::filesystem::exists(std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / "openbox"));
}

}  // namespace
}  // namespace voxline
