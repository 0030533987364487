// The real voxline program in its own window on a private X server: started without a
// terminal it opens the window, real X key events reach it (the keys pressed alone too), and
// the screenshot shows the cells in the console font and the border colour. A stop request and
// a display that goes away save the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/settings.hpp"
#include "platform/window/psf_font.hpp"
#include "platform/window/text_painter.hpp"
#include "platform/window/window_layout.hpp"
#include "support/test_files.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"

namespace voxline {
namespace {

using testing::Screenshot;
using testing::TempDir;
using testing::Xvfb;

constexpr int waitMs = 20000;  // generous: only a failing test waits this long

class WindowProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xvfb_.running()) GTEST_SKIP() << "Xvfb cannot start here";
        // The colour scheme "Color", so that the border differs from the text area.
        std::ofstream(dir_.path() / "Voxline.cfg", std::ios::binary)
            << "9\r\n2\r\n1\r\nL\r\n1\r\n0\r\n\r\n\r\nO\r\n1\r\n";
        std::ofstream(dir_.path() / "Word.dic", std::ios::binary) << "WINE\r\nwyne\r\n";
        std::ofstream(dir_.path() / "Macro.Lst", std::ios::binary) << "T\r\nthe\r\nthe\r\n";
        applyColourScheme(1, colours_);
        start();
    }
    void start() {
        program_ = std::make_unique<testing::WindowProcess>(xvfb_, dir_.path(),
                                                            std::vector<std::string>{"/S"});
        window_ = program_->window();
        ASSERT_FALSE(window_.empty()) << "no window appeared";
        ASSERT_TRUE(xdo("windowfocus --sync " + window_));
    }

    bool xdo(const std::string& args) {
        return testing::runOnDisplay(xvfb_, "xdotool " + args).has_value();
    }

    std::optional<int> waitForExit() { return program_->waitForExit(waitMs); }

    // How many pixels of a cell differ from the glyph of code in the colours fg on bg.
    int cellErrors(const Screenshot& s, int row, int column, std::uint8_t code, int fg, int bg) {
        const int w = font_.width(), h = font_.height();
        const window::WindowLayout l = window::layoutFor(s.width, s.height, w * 80, h * 25);
        int wrong = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int px = l.x + ((column - 1) * w + x) * l.scale;
                const int py = l.y + ((row - 1) * h + y) * l.scale;
                if (px < 0 || py < 0 || px >= s.width || py >= s.height) return w * h;
                const bool ink = font_.pixel(glyphs_.glyph[code], x, y);
                wrong += s.at(px, py) != window::vgaColour(ink ? fg : bg);
            }
        }
        return wrong;
    }

    // Takes screenshots until row 1 begins with text, or the wait is over.
    std::optional<Screenshot> waitForRow1(const std::string& text) {
        return waitForRow(1, text, colours_.textColour, colours_.backColour);
    }

    // Takes screenshots until the row begins with text in fg on bg, or the wait is over.
    std::optional<Screenshot> waitForRow(int row, const std::string& text, int fg, int bg) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::optional<Screenshot> s;
        while (std::chrono::steady_clock::now() < end) {
            s = testing::screenshot(xvfb_, window_);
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

    // The talk screen is up once the border shows its colour.
    bool waitForTalkScreen() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto s = testing::screenshot(xvfb_, window_);
            if (s && s->at(0, 0) == window::vgaColour(colours_.borderColour) &&
                cellErrors(*s, 16, 1, 205, colours_.textColour, colours_.backColour) <
                    font_.width() * font_.height())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    Xvfb xvfb_;
    TempDir dir_;
    Colours colours_;
    window::PsfFont font_ = window::loadConsoleFont();
    window::Cp437Glyphs glyphs_ = window::mapCp437(font_);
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
    EXPECT_EQ(shot->at(0, 0), window::vgaColour(colours_.borderColour));
    EXPECT_EQ(shot->at(shot->width - 1, shot->height - 1),
              window::vgaColour(colours_.borderColour));
    const window::WindowLayout l = window::layoutFor(shot->width, shot->height, 640, 400);
    EXPECT_EQ(shot->at(l.x - 1, l.y - 1), window::vgaColour(colours_.borderColour));

    ASSERT_TRUE(xdo("key Caps_Lock F10"));
    const auto status = waitForExit();
    ASSERT_TRUE(status) << "F10 did not end the program";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(WindowProgram, AStopRequestWhileIdleSavesTheFiles) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1}) {
        if (!program_) start();
        ASSERT_TRUE(xdo("key Return"));
        ASSERT_TRUE(waitForTalkScreen()) << strsignal(sig);
        std::filesystem::remove(dir_.path() / "Word.dic");
        ::kill(program_->pid(), sig);
        ASSERT_TRUE(waitForExit()) << strsignal(sig) << " did not wake the program";
        EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n") << strsignal(sig);
        program_.reset();
    }
}

TEST_F(WindowProgram, AltPressedAloneOpensTheMacroMenu) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    ASSERT_TRUE(xdo("type --delay 60 't'"));
    ASSERT_TRUE(xdo("key Alt_L"));
    EXPECT_TRUE(
        waitForRow(20, "Enter Macro = t", colours_.statusForeColour, colours_.statusBackColour))
        << "the macro menu never came";
    ASSERT_TRUE(xdo("key Escape F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, AGermanKeyboardLayoutTypesItsOwnCharacters) {
    if (!testing::runOnDisplay(xvfb_, "setxkbmap -layout de"))
        GTEST_SKIP() << "setxkbmap cannot switch the layout here";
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
    ASSERT_TRUE(testing::askWindowToClose(xvfb_, window_));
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
    EXPECT_EQ(window::layoutFor(shot->width, shot->height, 640, 400).scale, 2);
    ASSERT_TRUE(xdo("key F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, ADisplayThatGoesAwaySavesTheFiles) {
    ASSERT_TRUE(xdo("key Return"));
    ASSERT_TRUE(waitForTalkScreen());
    std::filesystem::remove(dir_.path() / "Word.dic");
    xvfb_.stop();
    ASSERT_TRUE(waitForExit()) << "the program did not end with its display";
    EXPECT_EQ(testing::bytesOf(dir_.path() / "Word.dic"), "WINE\r\nwyne\r\n");
}

}  // namespace
}  // namespace voxline
