// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where key events come from: the terminal decoder, or a script in tests.
#include <functional>
#include <utility>
#include <vector>

#include "platform/key_event.hpp"

namespace voxline {

class KeySource {
  public:
    virtual ~KeySource() = default;
    // Appends the events that arrive within timeoutMs (0: only those already there, negative:
    // waits without limit for at least one). A front-end brings the screen up to date before it
    // sleeps. Throws TerminationRequested when the process is asked to stop.
    virtual void waitEvents(std::vector<KeyEvent>& out, int timeoutMs) = 0;
    // Brings the screen up to date now, as a wait does before it sleeps, without waiting.
    virtual void showScreen() { screenWritten(); }
    // True when the source reports key releases, so that a held key can be waited out.
    virtual bool reportsReleases() const = 0;
    // True while the screen cannot be shown (a terminal too small for it): the keys typed then
    // are refused, since the typist cannot see what they would do.
    virtual bool screenHidden() const { return false; }
    // Called each time the front-end has brought the screen up to date, before it sleeps:
    // what a key set off to follow its echo (its click) goes then.
    void onScreenWritten(std::function<void()> f) { screenWritten_ = std::move(f); }

  protected:
    void screenWritten() const {
        if (screenWritten_) screenWritten_();
    }

  private:
    std::function<void()> screenWritten_;
};

}  // namespace voxline
