// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/speechd/service_voice.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

namespace voxline::speechd {

namespace {

// The first field of a voice list item ("name\tlanguage\tvariant").
std::string voiceOf(const std::string& item) {
    // Without a tab, find returns npos and substr keeps the whole item. "English\ten\tnone" gives
    // "English".
    return item.substr(0, item.find('\t'));
}

bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Empty both when no reply came and when the service refused. A list with no items is a valid
// answer and comes back as an empty vector, so callers must keep the two apart.
std::optional<std::vector<std::string>> list(SsipConnection& c, const char* what,
                                             Deadline deadline) {
    const auto r = c.command(std::string("LIST ") + what, deadline);
    if (!r || !r->ok()) return std::nullopt;
    return r->items;
}

}  // namespace

int serviceRate(int wpm) {
    // Two straight lines meet at 175, as the range below is shorter than the one above: 80 gives
    // -9500 / 95 = -100 and 450 gives 27500 / 275 = 100. Integer division drops the fraction
    // towards zero, so 177 still gives 0 and 178 gives 1. Nothing is clamped: the caller keeps to
    // 80 to 450.
    return wpm <= 175 ? (wpm - 175) * 100 / 95 : (wpm - 175) * 100 / 275;
}

int serviceVolume(int volume) {
    // 0 gives -100, 100 gives 0 and 200 gives 100; a value outside 0 to 200 would leave the
    // service's range.
    return volume - 100;
}

std::string chooseServiceVoice(SsipConnection& c, const voice::VoiceSettings& s,
                               const std::function<Deadline()>& deadline) {
    // Sends one setting and returns the empty text when it was accepted. The steps below run only
    // while why is empty, so the first failure is the one reported. deadline() is called anew for
    // each command, which gives each its own bound.
    auto set = [&](const std::string& what) -> std::string {
        const auto r = c.command("SET SELF " + what, deadline());
        if (!r) return c.failure().empty() ? "speech-dispatcher did not answer" : c.failure();
        if (!r->ok())
            return "speech-dispatcher refused " + what + " (" + std::to_string(r->code) + ")";
        return {};
    };
    std::string why = set("CLIENT_NAME \"voxline:voxline:talk\"");
    for (const char* event : {"BEGIN", "END", "CANCEL"})
        if (why.empty()) why = set(std::string("NOTIFICATION ") + event + " on");
    if (why.empty() && !s.module.empty()) {
        // The module is looked up in the list first so that an unknown one is reported by its
        // name, with a hint, and not just by a reply code.
        const auto modules = list(c, "OUTPUT_MODULES", deadline());
        if (!modules) return "speech-dispatcher did not list its modules";
        if (!has(*modules, s.module))
            return "speech-dispatcher has no module \"" + s.module +
                   "\" (voxline --list-voices lists the voices)";
        why = set("OUTPUT_MODULE " + s.module);
    }
    if (why.empty() && !s.voice.empty()) {
        // The voices listed are those of the module in use, so this has to come after
        // OUTPUT_MODULE has been set.
        const auto items = list(c, "SYNTHESIS_VOICES", deadline());
        if (!items) return "speech-dispatcher did not list its voices";
        std::vector<std::string> voices;
        for (const std::string& item : *items) voices.push_back(voiceOf(item));
        if (!has(voices, s.voice))
            return "speech-dispatcher's " + s.module + " has no voice \"" + s.voice +
                   "\" (voxline --list-voices lists the voices)";
        why = set("SYNTHESIS_VOICE " + s.voice);
    }
    // The defaults of 175 words per minute and volume 100 are both sent as 0.
    if (why.empty()) why = set("RATE " + std::to_string(serviceRate(s.rate)));
    if (why.empty()) why = set("VOLUME " + std::to_string(serviceVolume(s.volume)));
    // Messages of this priority are queued and each is spoken whole.
    if (why.empty()) why = set("PRIORITY MESSAGE");
    if (!why.empty()) c.disconnect();
    return why;
}

// Names and a problem can come back together: a listing that breaks off keeps what it has
// gathered. problem is written only when there is something to tell, and the end of the function
// may append to it, so the caller passes it in empty.
std::vector<std::string> serviceVoiceNames(std::string& problem) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> names;
    SsipConnection c;
    // Each command within 3 s, and the whole listing within listingBound.
    const auto end = Clock::now() + listingBound;
    // The smaller bound wins: 8 s into the listing a command gets the remaining 2 s, not 3.
    const auto deadline = [end] { return std::min(Clock::now() + std::chrono::seconds(3), end); };
    if (std::string why = c.connect(deadline()); !why.empty()) {
        problem = why;
        return names;
    }
    const auto named = c.command("SET SELF CLIENT_NAME \"voxline:voxline:list\"", deadline());
    // Any reply to the naming will do, even a refusal; only a missing one stops the listing here.
    const auto modules = named ? list(c, "OUTPUT_MODULES", deadline()) : std::nullopt;
    if (!modules) {
        problem = c.failure().empty()
                      ? "speech-dispatcher did not list its modules"
                      : "speech-dispatcher did not list its modules: " + c.failure();
        return names;
    }
    // The bare service name comes first and counts towards maxListedNames.
    names.emplace_back("speechd");
    std::size_t unusable = 0;
    for (const std::string& module : *modules) {
        // A module's name goes back to the service in a command line and out to the
        // terminal: one that is no name of the variable's form does neither.
        if (!voice::parseVoiceName("speechd:" + module)) {
            ++unusable;
            continue;
        }
        if (names.size() >= maxListedNames) break;
        const auto chosen = c.command("SET SELF OUTPUT_MODULE " + module, deadline());
        // Voices are asked for only when the module was accepted. Otherwise the service would list
        // those of the module set before, and they would be filed under the wrong name.
        const auto voices =
            chosen && chosen->ok() ? list(c, "SYNTHESIS_VOICES", deadline()) : std::nullopt;
        // Added before the voices are looked at, so a module without a voice list is still named.
        names.push_back("speechd:" + module);
        if (!voices) {
            // With the connection still up, the next module gets its turn; once it is gone, no
            // further command could be answered.
            if (!c.connected()) break;
            continue;
        }
        for (const std::string& item : *voices) {
            // For module "espeak-ng" the item "English\ten\tnone" becomes
            // "speechd:espeak-ng:English".
            const std::string name = "speechd:" + module + ":" + voiceOf(item);
            // Only names the variable takes back.
            if (!voice::parseVoiceName(name)) {
                ++unusable;
                continue;
            }
            // This leaves only the loop over one module's voices; the same test in the outer loop
            // then stops at the next usable module.
            if (names.size() >= maxListedNames) break;
            names.push_back(name);
        }
    }
    if (unusable > 0)
        problem = std::to_string(unusable) +
                  " module or voice names with bytes no name may hold were left out";
    if (!c.connected()) {
        const std::string why = "the listing stopped: " +
                                (c.failure().empty() ? std::string("no answer") : c.failure());
        // A count of left-out names may already stand in problem, so the reason is joined to it
        // with a semicolon.
        problem += problem.empty() ? why : "; " + why;
    } else {
        // The reply is ignored, since the names are already complete.
        c.command("QUIT", deadline());
    }
    return names;
}

}  // namespace voxline::speechd
