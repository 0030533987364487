// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end figures of the window front-end with the real program on a private X server:
// from a key event (XTest) to the frame the window presents (a Damage report on the window),
// the CPU the program uses while it waits, and its resident memory with the window open.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "percentile.hpp"
#include "support/scoped_env.hpp"
#include "support/test_files.hpp"
#include "support/window_process.hpp"
#include "support/xvfb.hpp"

namespace voxline::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int keysToTime = 300;
constexpr int idleSeconds = 10;

class Damage {
  public:
    Damage(Display* d, Window w) : d_(d) {
        int error = 0;
        XDamageQueryExtension(d_, &event_, &error);
        damage_ = XDamageCreate(d_, w, XDamageReportNonEmpty);
        XSync(d_, False);
    }
    // Waits up to ms for the window to be drawn on; true when it was.
    bool wait(int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            while (XPending(d_)) {
                XEvent e;
                XNextEvent(d_, &e);
                if (e.type == event_ + XDamageNotify) {
                    XDamageSubtract(d_, damage_, None, None);
                    XFlush(d_);
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{ConnectionNumber(d_), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left));
        }
    }
    // Waits until the window has not been drawn on for quietMs.
    void settle(int quietMs) {
        while (wait(quietMs)) {
        }
    }

  private:
    Display* d_;
    int event_ = 0;
    ::Damage damage_ = 0;
};

void tap(Display* d, KeySym sym) {
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

long cpuTicks(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::istringstream rest(s.substr(s.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Context switches of each thread of the process by its id, each a wake-up.
std::map<std::string, long> threadSwitches(pid_t pid) {
    std::map<std::string, long> switches;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream f(task.path() / "status");
        long& n = switches[task.path().filename().string()];
        for (std::string line; std::getline(f, line);) {
            for (const char* key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
                if (line.rfind(key, 0) == 0) n += std::stol(line.substr(std::strlen(key)));
        }
    }
    return switches;
}

// The wake-ups between two counts: of the threads there at the end, those that came in between
// counted whole. A thread that ended in between leaves its last ones uncounted.
long wakeupsBetween(const std::map<std::string, long>& before,
                    const std::map<std::string, long>& after) {
    long n = 0;
    for (const auto& [tid, switches] : after) {
        const auto was = before.find(tid);
        n += switches - (was == before.end() ? 0 : was->second);
    }
    return n;
}

long residentKb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Arg 0: the window as it opens by default (SDL's software renderer); arg 1: the same with
// SDL_RENDER_DRIVER=opengl, which under Xvfb is Mesa's software OpenGL, for comparison.
void BM_WindowKeyToFrame(benchmark::State& state) {
    const bool opengl = state.range(0) == 1;
    for (auto _ : state) {
        std::optional<ScopedEnv> renderer;
        if (opengl) renderer.emplace("SDL_RENDER_DRIVER", "opengl");
        Xvfb x;
        if (!x.running()) {
            state.SkipWithError("Xvfb cannot start");
            return;
        }
        TempDir dir;
        writeStandardFiles(dir.path());
        WindowProcess p(x, dir.path(), {"/S"});
        Display* d = XOpenDisplay(x.display().c_str());
        if (p.window().empty() || !d) {
            state.SkipWithError("no window");
            return;
        }
        const Window w = std::strtoul(p.window().c_str(), nullptr, 0);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
        Damage damage(d, w);
        damage.settle(500);
        tap(d, XK_Return);  // past the demonstration notice
        damage.settle(1000);
        const KeySym letters[] = {XK_a, XK_b, XK_d, XK_e, XK_f, XK_g, XK_i, XK_j, XK_k, XK_n};
        std::vector<double> micros;
        for (int i = 0; i < keysToTime; ++i) {
            const auto start = Clock::now();
            tap(d, letters[i % 10]);
            if (!damage.wait(5000)) {
                state.SkipWithError("a key was never drawn");
                XCloseDisplay(d);
                return;
            }
            micros.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            tap(d, XK_BackSpace);
            damage.wait(5000);
        }
        damage.settle(200);
        state.counters["key_to_frame_median_us"] = bench::percentile(micros, 0.5);
        state.counters["key_to_frame_p99_us"] = bench::percentile(micros, 0.99);
        const long rss = residentKb(p.pid());
        state.counters["rss_kb"] = static_cast<double>(rss);
        // The first seconds after the last key hold the cursor's blink; then it stays lit.
        const long t0 = cpuTicks(p.pid());
        const auto s0 = threadSwitches(p.pid());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const long t1 = cpuTicks(p.pid());
        const auto s1 = threadSwitches(p.pid());
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        const long t2 = cpuTicks(p.pid());
        const auto s2 = threadSwitches(p.pid());
        const long w1 = wakeupsBetween(s0, s1), w2 = wakeupsBetween(s1, s2);
        state.counters["idle_ticks_blinking_10s"] = static_cast<double>(t1 - t0);
        state.counters["idle_ticks_after_blink_10s"] = static_cast<double>(t2 - t1);
        state.counters["idle_wakeups_blinking_10s"] = static_cast<double>(w1);
        state.counters["idle_wakeups_after_blink_10s"] = static_cast<double>(w2);
        std::printf(
            "window (%s): key to frame median %.0f us, p99 %.0f us; resident %ld kB; in the 10 s "
            "after the last key %ld ticks and %ld wake-ups, in the next 10 s %ld and %ld\n",
            opengl ? "SDL_RENDER_DRIVER=opengl" : "default renderer",
            bench::percentile(micros, 0.5), bench::percentile(micros, 0.99), rss, t1 - t0, w1,
            t2 - t1, w2);
        XCloseDisplay(d);
    }
}
BENCHMARK(BM_WindowKeyToFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace voxline::testing
