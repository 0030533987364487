// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The heavy half of the platform -- the sound devices, the built-in voice engines, the window
// front-end, the desktop's Caps Lock, libspeechd's address of the speech service and
// libpresage -- lives in a module of its own, voxline-media.so, so that a run that uses none of
// them (a serial synthesizer in a terminal) never loads their libraries. The program reaches
// the module through this one table of factories; each gives an object behind an interface the
// program already uses. Objects made by the module may throw the program's own errors.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/sound_device.hpp"
#include "platform/desktop_locks.hpp"
#include "platform/key_source.hpp"
#include "platform/shell.hpp"
#include "platform/speaker.hpp"
#include "platform/text_screen.hpp"
#include "platform/voice/synthesis_engine.hpp"
#include "platform/voice/voice_settings.hpp"

namespace voxline::media {

// The window front-end as the program holds it. keys owns the window; bell and shell use it
// and go before it.
struct WindowParts {
    std::unique_ptr<KeySource> keys;
    std::unique_ptr<Speaker> bell;
    std::unique_ptr<Shell> shell;
    std::function<void()> restore;     // closes the window; safe to call more than once
    std::vector<std::string> notices;  // for the notes of the start
};

// Where speech-dispatcher listens, as its client library reads it (SPEECHD_ADDRESS or the
// user's own socket).
struct ServiceAddress {
    bool unixSocket = true;
    std::string socketName;  // unix socket
    std::string host;        // inet socket
    int port = 0;
};

// libpresage's n-gram predictor on one database.
class NgramPredictor {
  public:
    virtual ~NgramPredictor() = default;
    // The words the library predicts after past, best first. May throw.
    virtual std::vector<std::string> predict(const std::string& past) = 0;
};

struct MediaTable {
    // The module answers only a program of its own build: a module left from another one
    // would lay the table out differently.
    const char* build;
    std::size_t size;  // sizeof(MediaTable)

    std::unique_ptr<audio::SoundDevice> (*serverSoundDevice)(audio::FillSamples fill,
                                                             std::function<bool()> hasSound);
    std::unique_ptr<audio::SoundDevice> (*sdlSoundDevice)(audio::FillSamples fill);
    // A sound device of SDL's was left behind: the process must end without its exit handlers.
    bool (*soundDeviceLeftBehind)();
    // SDL keeps an error text for each thread that called it; freed as such a thread ends.
    void (*soundThreadEnds)();

    std::unique_ptr<voice::SynthesisEngine> (*synthesisEngine)(voice::VoiceEngine engine);
    std::vector<std::string> (*espeakVoiceNames)();
    std::vector<std::string> (*fliteVoiceNames)();
    // Nothing, with why set, when SPEECHD_ADDRESS is not an address.
    std::optional<ServiceAddress> (*serviceAddress)(std::string& why);

    // Throws VoxlineError when there is no display or no console font.
    WindowParts (*openWindow)(TextScreen& screen);
    // The X server's Caps Lock on the display named.
    std::unique_ptr<DesktopLocks> (*desktopCapsLock)(std::string display);

    // Nothing when the library refuses the database; may throw.
    std::unique_ptr<NgramPredictor> (*ngramPredictor)(const std::filesystem::path& database);

    // Shows a message in a box of the desktop's until it is dismissed; false where none can be.
    bool (*showMessageBox)(const std::string& text);
};

// The table, the module loaded on the first call (from any thread). nullptr, with why set to
// "cannot load voxline-media.so: " and the loader's own words, when the module cannot be
// loaded; it is then tried again next time.
const MediaTable* mediaTable(std::string& why);
// True once the table was had: for what may be asked only of a module in use.
bool mediaLoaded();

// The build stamp both halves are compiled with.
inline constexpr const char* mediaBuild = VOXLINE_MEDIA_BUILD;

}  // namespace voxline::media

// The module's one entry.
extern "C" const voxline::media::MediaTable* voxline_media_table();
