// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal key decoder, kitty and legacy, on any bytes: fed in a random chunking it gives
// the same keys and query answers as fed whole, never more keys than bytes, and only key texts
// the screens know (one character, or code 0 and a scan code).
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "platform/terminal/key_decoder.hpp"

using namespace voxline;
using voxline::terminal::KeyDecoder;

namespace {

struct Decoded {
    std::vector<KeyEvent> keys;
    std::vector<terminal::TerminalReply> replies;
};

void takeReplies(KeyDecoder& d, Decoded& out) {
    for (const auto& r : d.takeReplies()) out.replies.push_back(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool kitty = data[0] & 1;
    std::mt19937 chunks(data[1]);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    KeyDecoder whole;
    whole.setKittyKeyboard(kitty);
    Decoded a;
    whole.feed(bytes, a.keys);
    takeReplies(whole, a);
    whole.flushPending(a.keys);

    KeyDecoder cut;
    cut.setKittyKeyboard(kitty);
    Decoded b;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 1 + chunks() % 7);
        cut.feed(bytes.substr(at, n), b.keys);
        at += n;
    }
    // The answers are taken once, as from the whole: the bound on those kept counts alike.
    takeReplies(cut, b);
    cut.flushPending(b.keys);

    fuzz::check(a.keys == b.keys, "the chunked bytes gave other keys");
    fuzz::check(a.replies == b.replies, "the chunked bytes gave other answers");
    fuzz::check(a.keys.size() <= bytes.size(), "more keys than bytes");
    fuzz::check(!whole.pending() && !cut.pending(), "a sequence is pending after the flush");
    for (const KeyEvent& e : a.keys) {
        if (e.isShiftKey) continue;
        // Keys that type nothing (Super, F13, the media keys) come with an empty text: they only
        // make a held modifier a chord, and the keyboard queues nothing for them.
        const bool typesNothing = e.key.empty();
        const bool plain = e.key.size() == 1;
        const bool extended = e.key.size() == 2 && e.key[0] == '\0';
        fuzz::check(typesNothing || plain || extended,
                    "a key text of " + std::to_string(e.key.size()) + " bytes");
    }
    return 0;
}
