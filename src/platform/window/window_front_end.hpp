// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program in a window of its own (SDL2): every key event with its release, the text screen
// painted with a console font, the border colour around it and integer scaling. It sleeps in
// SDL's event wait and wakes only for events and for the cursor blink.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_source.hpp"
#include "platform/text_screen.hpp"
#include "platform/window/sdl_key_translator.hpp"
#include "platform/window/text_painter.hpp"
#include "platform/window/window_layout.hpp"
#include "platform/window/x_caps_lock.hpp"

namespace voxline::window {

class WindowFrontEnd : public KeySource {
  public:
    // The cursor blinks with this half period, and stays lit once no key came for idleMs,
    // so that an idle program does not wake at all.
    static constexpr int blinkMs = 500;
    static constexpr int blinkIdleMs = 10000;
    // How long the border flashes for the visible beep.
    static constexpr int flashMs = 150;
    // The largest window side drawn: beyond any screen made (8K is 7680 x 4320), and a frame
    // the renderer and X can still take; a larger window is asked back to it.
    static constexpr int maxDrawnPixels = 8192;
    // The border around the text area when the window opens, in window pixels.
    static constexpr int openingBorder = 16;

    // Opens the window. Throws VoxlineError when there is no display or no console font.
    explicit WindowFrontEnd(TextScreen& screen);
    ~WindowFrontEnd() override;
    WindowFrontEnd(const WindowFrontEnd&) = delete;
    WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

    void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) override;
    void showScreen() override {
        render();
        screenWritten();
    }
    bool reportsReleases() const override { return true; }

    // Paints what changed and presents the frame when anything did.
    void render();
    void toggleFullScreen();
    // The visible beep: the border flashes for flashMs, shown by the next render.
    void flash();
    // Keeps the window drawn and answering while done() is false, checking it every pollMs;
    // keys typed meanwhile are dropped. Throws TerminationRequested when the window is closed.
    void stayResponsiveUntil(const std::function<bool()>& done, int pollMs);
    // Closes the window. Safe to call more than once.
    void restore();

    std::uint64_t framesPresented() const { return frames_; }
    // The border colour of the frame last presented.
    int shownBorder() const { return shownBorder_; }
    SDL_Window* sdlWindow() const { return window_; }
    const TextPainter& painter() const { return *painter_; }
    WindowLayout layout() const;
    // Why the font VOXLINE_FONT names is not shown, and which one is; empty when it is.
    const std::string& fontNotice() const { return fontNotice_; }

  private:
    void handle(const SDL_Event& e, std::vector<KeyEvent>& out);
    // Draws the text area at a size between two whole multiples; false when it cannot.
    bool drawScaled(const WindowLayout& l);
    // True (and the window asked back) while the window is larger than can be drawn.
    bool tooLargeToDraw();
    bool cursorLit() const;
    // ms until the cursor's blink phase changes; -1 when it does not blink.
    int msToBlink() const;
    // ms until the border's flash ends; -1 when it is not flashing.
    int msToFlashEnd() const;

    TextScreen& screen_;
    std::unique_ptr<TextPainter> painter_;
    std::string fontNotice_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SDL_Texture* scaled_ = nullptr;  // the text area at a whole multiple, to be smoothed
    int scaledW_ = 0, scaledH_ = 0;
    std::unique_ptr<XCapsLock> capsLock_;
    SdlKeyTranslator translator_;
    bool open_ = false;
    bool needsPresent_ = true;
    bool fullScreen_ = false;
    bool hadFocus_ = false;  // the keyboard came to the window and has not left it
    int shownBorder_ = -1;
    std::uint64_t frames_ = 0;
    std::uint64_t lastKeyMs_ = 0;
    std::uint64_t flashUntilMs_ = 0;
};

}  // namespace voxline::window
