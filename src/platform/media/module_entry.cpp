// SPDX-License-Identifier: GPL-3.0-or-later
// The media module's table: every factory the program reaches the heavy libraries through.
// Built into voxline-media.so, and linked straight into the test programs.
#include <SDL.h>
#include <libspeechd.h>

#include <cstdlib>

#include "platform/audio/pulse_sound_device.hpp"
#include "platform/audio/sdl_sound_device.hpp"
#include "platform/media/media_table.hpp"
#include "platform/media/module_build_note.hpp"
#include "platform/media/presage_predictor.hpp"
#include "platform/voice/espeak_engine.hpp"
#include "platform/voice/flite_engine.hpp"
#include "platform/window/message_box.hpp"
#include "platform/window/window_front_end.hpp"
#include "platform/window/window_shell.hpp"
#include "platform/window/window_speaker.hpp"
#include "platform/window/x_caps_lock.hpp"

namespace voxline::media {

namespace {

// Turns each factory of the media table into a plain function that builds one concrete class and
// hands it back behind its interface, so that callers need none of the heavy headers. The
// functions capture nothing, which lets their addresses stand in the constant table at the end;
// the exported entry gives out that table's address.
std::unique_ptr<audio::SoundDevice> serverSoundDevice(audio::FillSamples fill,
                                                      std::function<bool()> hasSound) {
    return std::make_unique<audio::PulseSoundDevice>(std::move(fill), std::move(hasSound));
}

std::unique_ptr<audio::SoundDevice> sdlSoundDevice(audio::FillSamples fill) {
    return std::make_unique<audio::SdlSoundDevice>(std::move(fill));
}

bool soundDeviceLeftBehind() {
    return audio::SdlSoundDevice::deviceLeftBehind();
}

// SDL cleans up only the calling thread's storage, so this has to run on the thread that is
// ending.
void soundThreadEnds() {
    SDL_TLSCleanup();
}

std::unique_ptr<voice::SynthesisEngine> synthesisEngine(voice::VoiceEngine engine) {
    switch (engine) {
        case voice::VoiceEngine::Espeak:
            return std::make_unique<voice::EspeakEngine>();
        case voice::VoiceEngine::Flite:
            return std::make_unique<voice::FliteEngine>();
        // The speech service has no engine object here: this case ends in nullptr, which the
        // caller must expect.
        case voice::VoiceEngine::Speechd:
            break;
    }
    return nullptr;
}

std::optional<ServiceAddress> serviceAddress(std::string& why) {
    char* error = nullptr;
    SPDConnectionAddress* a = spd_get_default_address(&error);
    if (a == nullptr) {
        // The library's text is copied into why before it is freed; a null error adds nothing, and
        // free accepts null.
        why = std::string("SPEECHD_ADDRESS is not an address: ") + (error ? error : "");
        std::free(error);
        return std::nullopt;
    }
    ServiceAddress address;
    address.unixSocket = a->method == SPD_METHOD_UNIX_SOCKET;
    // A std::string must not be built from a null pointer, so an unset name or host becomes "".
    // Both are copied before the address that owns them is freed.
    address.socketName = a->unix_socket_name ? a->unix_socket_name : "";
    address.host = a->inet_socket_host ? a->inet_socket_host : "";
    address.port = a->inet_socket_port;
    SPDConnectionAddress__free(a);
    return address;
}

WindowParts openWindow(TextScreen& screen) {
    auto window = std::make_unique<window::WindowFrontEnd>(screen);
    // Bell, shell and restore borrow this pointer. Moving the unique_ptr into keys later leaves
    // the window at the same address, so it stays valid for as long as keys holds the window.
    window::WindowFrontEnd* w = window.get();
    // Declared after window, so that if a later step throws, the borrowing parts are destroyed
    // before the window.
    WindowParts parts;
    parts.bell = std::make_unique<window::WindowSpeaker>(*w);
    parts.shell = std::make_unique<window::WindowShell>(w);
    parts.restore = [w] { w->restore(); };
    if (!w->fontNotice().empty()) parts.notices.push_back(w->fontNotice());
    parts.keys = std::move(window);
    return parts;
}

std::unique_ptr<DesktopLocks> desktopCapsLock(std::string display) {
    return std::make_unique<window::XCapsLock>(std::move(display));
}

// Filled by position, so the order must follow MediaTable exactly: the two voice name functions
// share a type, and swapping them would still compile.
const MediaTable table{
    mediaBuild,
    sizeof(MediaTable),
    serverSoundDevice,
    sdlSoundDevice,
    soundDeviceLeftBehind,
    soundThreadEnds,
    synthesisEngine,
    voice::espeakVoiceNames,
    voice::fliteVoiceNames,
    serviceAddress,
    openWindow,
    desktopCapsLock,
    openPresagePredictor,
    window::showMessageBox,
};

}  // namespace

// The stamp again, where the program reads it from the file before mapping it.
[[gnu::used, gnu::section(".note.voxline"),
  gnu::aligned(4)]] const BuildNote<sizeof VOXLINE_MEDIA_BUILD>
    buildNote{sizeof buildNoteName, sizeof VOXLINE_MEDIA_BUILD, buildNoteType, "VOXLINE",
              VOXLINE_MEDIA_BUILD};

}  // namespace voxline::media

// C linkage keeps the name unmangled, as the loader's dlsym looks it up by that spelling.
extern "C" const voxline::media::MediaTable* voxline_media_table() {
    return &voxline::media::table;
}
