// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window/window_front_end.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/errors.hpp"
#include "platform/helper_fault.hpp"
#include "platform/window/opening_size.hpp"
#include "platform/window/stop_signals.hpp"

namespace voxline::window {

namespace {

std::uint64_t nowMs() {
    return SDL_GetTicks64();
}

void dropLogs(void*, int, SDL_LogPriority, const char*) {}

// Set when the X server went away: nothing may talk to it any more, not even to close.
bool displayLost = false;

// Xlib ends the process when the connection to the X server breaks. Unwinding out of it
// instead takes the program to the same way out as a signal: the files are saved.
int onDisplayLost(Display*) {
    displayLost = true;
    throw TerminationRequested(SIGHUP);
}

// The program's X window, and whether another X client destroyed it (xkill, a window
// manager's kill): the program goes on as if its display were lost.
::Window ownWindow = 0;
bool windowLost = false;
XErrorHandler earlierErrorHandler = nullptr;

int onXError(Display* d, XErrorEvent* e) {
    // A request that names the window as a window, or as a drawable (the renderer asking its
    // size, drawing in it): either way the window is gone.
    const bool aboutTheWindow = e->error_code == BadWindow || e->error_code == BadDrawable;
    if (aboutTheWindow && ownWindow != 0 && e->resourceid == ownWindow) {
        windowLost = true;
        return 0;
    }
    return earlierErrorHandler ? earlierErrorHandler(d, e) : 0;
}

[[noreturn]] void sdlFailure(const std::string& what) {
    throw VoxlineError(what + ": " + SDL_GetError());
}

}  // namespace

WindowFrontEnd::WindowFrontEnd(TextScreen& screen) : screen_(screen) {
    // Blocked before SDL and the graphics driver start their threads, so that the stop
    // signals reach only the signal thread.
    const sigset_t oldMask = blockStopSignals();
    SDL_LogSetOutputFunction(dropLogs, nullptr);
    // The stop signals come through the signal thread; SDL's own handlers are not wanted.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Nearest-neighbour scaling keeps the glyph pixels square and sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Before SDL's video starts: SDL puts back, as it closes, the handler it found. The errors
    // about a window that another client destroyed come in as late as that closing (SDL's
    // second connection flushes a wake-up sent to the window as it closes), and Xlib's own
    // handler would end the process with status 1 after a run that saved everything.
    if (earlierErrorHandler == nullptr) earlierErrorHandler = XSetErrorHandler(onXError);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        restoreSignalMask(oldMask);
        sdlFailure("no display for a window");
    }
    open_ = true;
    try {
        // Without SDL_VIDEODRIVER, SDL falls back to drivers that show nothing (offscreen);
        // a window is only of use on a desktop.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (!(asked && *asked) && std::strcmp(driver, "x11") != 0 &&
            std::strcmp(driver, "wayland") != 0)
            throw VoxlineError("no display for a window: no X11 or Wayland desktop answered");
        painter_ = std::make_unique<TextPainter>(loadConsoleFont(nullptr, &fontNotice_));
        const bool x11 = std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0;
        if (x11) XSetIOErrorHandler(onDisplayLost);
        // As large as the desktop's work area allows, with a thin border around the text.
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
        const WindowSize opening = openingSizeFor(usable.w, usable.h, painter_->width(),
                                                  painter_->height(), openingBorder);
        window_ = SDL_CreateWindow("VOXLINE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   opening.w, opening.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) sdlFailure("cannot open a window");
        SDL_SetWindowMaximumSize(window_, maxDrawnPixels, maxDrawnPixels);
        // Drawn in software unless the user's SDL_RENDER_DRIVER names a renderer: a text
        // screen scaled once a frame needs no graphics card, and where there is none, Mesa's
        // software OpenGL would map its LLVM library (some 57 MB) and wake a dozen threads at
        // every frame of the cursor's blink.
        // The window's own frame is X's shared memory: left to itself, SDL opens an OpenGL
        // context only to see whether the card is one it would rather draw the frame with.
        if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr)
                SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) sdlFailure("cannot draw in the window");
        // After the renderer, which may make the window anew for OpenGL.
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (x11 && SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11) {
            ownWindow = wm.info.x11.window;
            windowLost = false;
            capsLock_ = std::make_unique<XCapsLock>(wm.info.x11.display);
            // A window manager's grab of the keyboard (Alt+Tab) shows only in X's own events.
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        }
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              painter_->width(), painter_->height());
        if (!texture_) sdlFailure("cannot make the screen's texture");
        // Shown only now: the renderer may have made the window anew, and the desktop should
        // see one window only.
        SDL_ShowWindow(window_);
        SDL_StartTextInput();
        startStopSignalThread();
        setStopEventsOn(true);
        // A crash on a helper thread comes to the signal thread as a stop request: the files
        // are saved before the process dies of it.
        askHelperFaultsBySignal(SIGTERM);
    } catch (...) {
        restore();
        restoreSignalMask(oldMask);
        throw;
    }
    lastKeyMs_ = nowMs();
}

WindowFrontEnd::~WindowFrontEnd() {
    restore();
}

void WindowFrontEnd::restore() {
    if (open_) {
        open_ = false;
        setStopEventsOn(false);
        if (!displayLost) {
            if (capsLock_) capsLock_->keyboardHandedOn();
            SDL_StopTextInput();
            if (scaled_) SDL_DestroyTexture(scaled_);
            if (texture_) SDL_DestroyTexture(texture_);
            if (renderer_) SDL_DestroyRenderer(renderer_);
            if (window_) SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        texture_ = nullptr;
        scaled_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        capsLock_.reset();
        ownWindow = 0;
    }
}

WindowLayout WindowFrontEnd::layout() const {
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_RendererInfo info{};
    if (renderer_) SDL_GetRendererInfo(renderer_, &info);
    return layoutFor(w, h, painter_->width(), painter_->height(), info.max_texture_width,
                     info.max_texture_height);
}

bool WindowFrontEnd::drawScaled(const WindowLayout& l) {
    // The font's pixels at the next whole multiple up, then smoothed down to the size asked.
    const int w = painter_->width() * l.scale, h = painter_->height() * l.scale;
    if (!scaled_ || scaledW_ != w || scaledH_ != h) {
        if (scaled_) SDL_DestroyTexture(scaled_);
        scaled_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        scaledW_ = w;
        scaledH_ = h;
        if (!scaled_) return false;
        SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
    }
    if (SDL_SetRenderTarget(renderer_, scaled_) != 0) return false;
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    const SDL_Rect dest{l.x, l.y, l.w, l.h};
    SDL_RenderCopy(renderer_, scaled_, nullptr, &dest);
    return true;
}

bool WindowFrontEnd::cursorLit() const {
    const std::uint64_t idle = nowMs() - lastKeyMs_;
    if (idle >= static_cast<std::uint64_t>(blinkIdleMs)) return true;
    return (idle / blinkMs) % 2 == 0;
}

int WindowFrontEnd::msToBlink() const {
    if (!screen_.cursorVisible()) return -1;
    const std::uint64_t idle = nowMs() - lastKeyMs_;
    if (idle >= static_cast<std::uint64_t>(blinkIdleMs)) return -1;
    return static_cast<int>(blinkMs - idle % blinkMs);
}

int WindowFrontEnd::msToFlashEnd() const {
    const std::uint64_t now = nowMs();
    return now < flashUntilMs_ ? static_cast<int>(flashUntilMs_ - now) : -1;
}

void WindowFrontEnd::flash() {
    flashUntilMs_ = nowMs() + flashMs;
}

bool WindowFrontEnd::tooLargeToDraw() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= maxDrawnPixels && h <= maxDrawnPixels) return false;
    // Asked back to a size that can be drawn; until then nothing is drawn, since the
    // renderer's frame for a window this large cannot be had.
    SDL_SetWindowSize(window_, std::min(w, maxDrawnPixels), std::min(h, maxDrawnPixels));
    needsPresent_ = true;
    return true;
}

void WindowFrontEnd::render() {
    if (!open_ || displayLost || windowLost) return;
    if (tooLargeToDraw()) return;
    const DirtyRect d = painter_->paint(screen_, cursorLit());
    if (!d.empty()) {
        const std::uint32_t* first =
            painter_->pixels().data() + static_cast<std::size_t>(d.y) * painter_->width() + d.x;
        const SDL_Rect r{d.x, d.y, d.w, d.h};
        SDL_UpdateTexture(texture_, &r, first, painter_->width() * 4);
    }
    // The visible beep: the border flashes in a colour far from its own.
    const bool flashing = nowMs() < flashUntilMs_;
    const int borderColour = flashing ? (screen_.border() >= 8 ? 0 : 15) : screen_.border();
    if (d.empty() && !needsPresent_ && shownBorder_ == borderColour) return;
    const std::uint32_t border = vgaColour(borderColour);
    SDL_SetRenderDrawColor(renderer_, (border >> 16) & 0xFF, (border >> 8) & 0xFF, border & 0xFF,
                           0xFF);
    SDL_RenderClear(renderer_);
    const WindowLayout l = layout();
    if (l.whole || !drawScaled(l)) {
        const SDL_Rect dest{l.x, l.y, l.w, l.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    }
    SDL_RenderPresent(renderer_);
    shownBorder_ = borderColour;
    needsPresent_ = false;
    ++frames_;
}

void WindowFrontEnd::toggleFullScreen() {
    fullScreen_ = !fullScreen_;
    SDL_SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    needsPresent_ = true;
}

void WindowFrontEnd::handle(const SDL_Event& e, std::vector<KeyEvent>& out) {
    switch (e.type) {
        case SDL_QUIT: {
            const int sig = takeStopSignal();
            throw TerminationRequested(sig ? sig : SIGTERM);
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    throw TerminationRequested(SIGTERM);
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    translator_.reset();
                    if (capsLock_) capsLock_->keyboardHandedOn();
                    hadFocus_ = false;
                    out.push_back(KeyEvent::focusChange(false));
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (capsLock_) capsLock_->keyboardTaken();
                    hadFocus_ = true;
                    out.push_back(KeyEvent::focusChange(true));
                    needsPresent_ = true;
                    break;
                default:
                    needsPresent_ = true;  // exposed, resized, shown again
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            painter_->invalidate();
            needsPresent_ = true;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                if (!e.key.repeat) toggleFullScreen();
                break;
            }
            lastKeyMs_ = nowMs();
            translator_.take(e, out);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11) break;
            // SDL lets go of every key held when the keyboard goes to another window, before
            // it tells of the focus loss: those are no releases of the user's.
            if (hadFocus_ && SDL_GetKeyboardFocus() != window_)
                out.push_back(KeyEvent::focusChange(false));
            lastKeyMs_ = nowMs();
            translator_.take(e, out);
            break;
        case SDL_SYSWMEVENT: {
            // The desktop took the keyboard for a shortcut while a modifier was down: SDL
            // does not report it, and gives the modifier's release when the grab ends.
            const SDL_SysWMmsg* m = e.syswm.msg;
            if (m && m->subsystem == SDL_SYSWM_X11 && m->msg.x11.event.type == FocusOut &&
                m->msg.x11.event.xfocus.mode == NotifyGrab)
                out.push_back(KeyEvent::focusChange(false));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
            // Ctrl with a click or the wheel is a chord too: the Ctrl alone does nothing.
            out.push_back(KeyEvent::character("", KeyAction::Press));
            break;
        case SDL_TEXTINPUT:
            lastKeyMs_ = nowMs();
            translator_.take(e, out);
            break;
        default:
            break;
    }
}

void WindowFrontEnd::waitEvents(std::vector<KeyEvent>& out, int timeoutMs) {
    if (!open_ || displayLost || windowLost) throw TerminationRequested(SIGHUP);
    const std::size_t before = out.size();
    const std::uint64_t start = nowMs();
    SDL_Event e;
    for (;;) {
        // Whatever is queued already, in one batch, so that a key's text finds its key. The
        // queue is read directly: SDL_PollEvent's end-of-round marker would be left behind
        // when a stop request is thrown from the middle of a round.
        SDL_PumpEvents();
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
            handle(e, out);
        translator_.finishBatch(out);
        if (windowLost) throw TerminationRequested(SIGHUP);
        if (out.size() > before || timeoutMs == 0) break;
        const std::uint64_t now = nowMs();
        if (timeoutMs > 0 && now - start >= static_cast<std::uint64_t>(timeoutMs)) break;
        render();
        screenWritten();
        int wait = timeoutMs < 0 ? -1 : static_cast<int>(start + timeoutMs - now);
        for (const int next : {msToBlink(), msToFlashEnd()})
            if (next >= 0 && (wait < 0 || next < wait)) wait = next;
        const int got = wait < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, wait);
        if (got) handle(e, out);
    }
}

void WindowFrontEnd::stayResponsiveUntil(const std::function<bool()>& done, int pollMs) {
    std::vector<KeyEvent> dropped;
    while (!done()) {
        dropped.clear();
        SDL_Event e;
        render();
        screenWritten();
        if (SDL_WaitEventTimeout(&e, pollMs)) {
            handle(e, dropped);
            while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                handle(e, dropped);
        }
    }
    translator_.reset();
}

}  // namespace voxline::window
