// SPDX-License-Identifier: GPL-3.0-or-later
// The console's medium-raw key decoder on any bytes and any keymap: fed in a random chunking it
// gives the same events as fed whole, never more events than bytes, and only key texts the
// screens know (one character, or code 0 and a scan code).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/console/medium_raw_decoder.hpp"

using namespace voxline;
using voxline::console::ConsoleKeymap;
using voxline::console::KeymapTable;
using voxline::console::MediumRawDecoder;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Keysyms of every type, the Unicode ones too, from the first byte; the chunking from the
    // second.
    std::mt19937 keysyms(data[0]);
    ConsoleKeymap map;
    for (int t = 0; t < ConsoleKeymap::tables; ++t)
        for (int code = 0; code < ConsoleKeymap::keyCodes; ++code)
            map.set(static_cast<KeymapTable>(t), code, static_cast<std::uint16_t>(keysyms()));
    std::mt19937 chunks(data[1]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    MediumRawDecoder whole(map);
    std::vector<KeyEvent> a;
    whole.feed(bytes, a);

    MediumRawDecoder cut(map);
    std::vector<KeyEvent> b;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 + chunks() % 7);
        cut.feed(bytes.substr(at, n), b);
        at += n;
    }

    fuzz::check(a == b, "the chunked bytes gave other events");
    fuzz::check(a.size() <= bytes.size(), "more events than bytes");
    fuzz::check(whole.pending() == cut.pending(), "one decoder waits for more, the other not");
    for (const KeyEvent& e : a) {
        if (e.isShiftKey) continue;
        const bool plain = e.key.size() == 1 && e.shifted.size() == 1;
        const bool extended = e.key.size() == 2 && e.key[0] == '\0' && e.shifted.empty();
        fuzz::check(plain || extended, "a key text of " + std::to_string(e.key.size()) + " bytes");
    }
    return 0;
}
