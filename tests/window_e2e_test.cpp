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

#include "support/test_files.hpp"
#include "support/vga_reference.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"
#include "support/required.hpp"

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
    void SetUp() override {
        VOXLINE_REQUIRE(xvfb_.running(), "Xvfb cannot start here");
        // The colour scheme "Color", so that the border differs from the text area.
        std::ofstream(dir_.path() / "Voxline.cfg", std::ios::binary)
            << "9\r\n2\r\n1\r\nL\r\n1\r\n0\r\n\r\n\r\nO\r\n1\r\n";
        std::ofstream(dir_.path() / "Word.dic", std::ios::binary) << "WINE\r\nwyne\r\n";
        std::ofstream(dir_.path() / "Macro.Lst", std::ios::binary) << "T\r\nthe\r\nthe\r\n";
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

    // The talk screen is up once the border shows its colour and row 16 its double line.
    bool waitForTalkScreen() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (std::chrono::steady_clock::now() < end) {
            const auto s = testing::screenshot(xvfb_, window_);
            if (s && s->at(0, 0) == vgaPalette[borderColour] &&
                cellErrors(*s, 16, 1, 205, listColour, backColour) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    Xvfb xvfb_;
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
                    SIGPWR, SIGRTMIN, SIGRTMAX}) {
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
    EXPECT_TRUE(
        waitForRow(20, "Enter Macro = t", statusForeColour, statusBackColour))
        << "the macro menu never came";
    ASSERT_TRUE(xdo("key Escape F10"));
    EXPECT_TRUE(waitForExit());
}

TEST_F(WindowProgram, AGermanKeyboardLayoutTypesItsOwnCharacters) {
    VOXLINE_REQUIRE(testing::runOnDisplay(xvfb_, "setxkbmap -layout de"),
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
    EXPECT_EQ(testing::textAreaIn(shot->width, shot->height).scale, 2);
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
