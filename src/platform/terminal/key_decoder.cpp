// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/key_decoder.hpp"

#include <utility>

#include "platform/cp437.hpp"
#include "platform/terminal/key_sequences.hpp"

namespace voxline::terminal {

namespace {
constexpr unsigned char esc = 0x1b;

void push(std::vector<KeyEvent>& out, const std::string& key) {
    out.push_back(KeyEvent::character(key));
}
}  // namespace

// Leaves codePoint_ and minimum_ as they are: utf8() still reads them after calling this.
void KeyDecoder::reset() {
    state_ = State::Ground;
    params_.clear();
    marker_ = 0;
    intermediate_ = false;
    overflow_ = false;
}

void KeyDecoder::feed(std::string_view bytes, std::vector<KeyEvent>& out) {
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        switch (state_) {
            case State::Ground:
                ground(b, out);
                break;
            case State::Escape:
                escape(b, out);
                break;
            case State::Csi:
                csi(b, out);
                break;
            case State::Ss3:
                ss3(b, out);
                break;
            case State::LinuxConsole:
                // A final byte ends the sequence; anything else (the ESC of the next key) is
                // taken for itself, as inside any other sequence.
                reset();
                // After ESC [ [ one more byte names the key, as in ESC [ [ A for F1. A final byte
                // that names no key is dropped.
                if (b < 0x40 || b > 0x7E) {
                    ground(b, out);
                } else if (auto k = keyseq::linuxConsoleKey(static_cast<char>(b))) {
                    out.push_back(*k);
                }
                break;
            case State::Utf8:
                utf8(b, out);
                break;
        }
    }
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t nowMs, std::vector<KeyEvent>& out) {
    feed(bytes, out);
    // An empty read does not count as input, or it would keep pushing the deadline back.
    if (!bytes.empty()) lastInputMs_ = nowMs;
}

std::optional<std::int64_t> KeyDecoder::deadline() const {
    if (!pending()) return std::nullopt;
    // A lone ESC may be the Escape key, so it has a wait of its own. Under the kitty protocol that
    // key can arrive as a full sequence, so there a lone ESC is treated as the start of one.
    const bool loneEscape = state_ == State::Escape && !kitty_;
    return lastInputMs_ + (loneEscape ? loneEscapeWaitMs : sequenceWaitMs);
}

void KeyDecoder::flushIfDue(std::int64_t nowMs, std::vector<KeyEvent>& out) {
    if (const auto d = deadline(); d && nowMs >= *d) flushPending(out);
}

void KeyDecoder::flushPending(std::vector<KeyEvent>& out) {
    // ESC alone, or ESC and '[' or 'O' with nothing after them, were typed as keys.
    const bool bare = params_.empty() && marker_ == 0 && !intermediate_;
    // ESC [ gives Escape and "[", while ESC [ 1 gives nothing: with a parameter present it was a
    // cut-off sequence, not typing. A half-received UTF-8 character is dropped too.
    if (state_ == State::Escape) {
        push(out, keys::Esc);
    } else if ((state_ == State::Csi || state_ == State::Ss3) && bare) {
        push(out, keys::Esc);
        push(out, state_ == State::Csi ? "[" : "O");
    }
    reset();
}

std::vector<TerminalReply> KeyDecoder::takeReplies() {
    // The exchange leaves the list empty, so a reply is handed over once.
    return std::exchange(replies_, {});
}

void KeyDecoder::ground(unsigned char b, std::vector<KeyEvent>& out) {
    switch (b) {
        case esc:
            state_ = State::Escape;
            return;
        case '\r':
        case '\n':
            push(out, keys::Enter);
            return;
        case 0x7f:
        case 0x08:
            push(out, keys::Backspace);
            return;
        case 0:
            return;  // Ctrl+Space: no key of this program
        default:
            break;
    }
    if (b < 0x80) {
        push(out, std::string(1, static_cast<char>(b)));
        return;
    }
    // The first byte of a UTF-8 character: how many follow, and the least value it may encode.
    if (b >= 0xC2 && b <= 0xDF) {
        // 0xC0 and 0xC1 are left out because they could encode just values below 0x80, which have
        // a one-byte form.
        continuation_ = 1, codePoint_ = b & 0x1F, minimum_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        continuation_ = 2, codePoint_ = b & 0x0F, minimum_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        continuation_ = 3, codePoint_ = b & 0x07, minimum_ = 0x10000;
    } else {
        return;  // a stray continuation byte or an invalid one
    }
    state_ = State::Utf8;
}

void KeyDecoder::utf8(unsigned char b, std::vector<KeyEvent>& out) {
    if ((b & 0xC0) != 0x80) {
        // The character was cut off; the byte starts something new.
        reset();
        ground(b, out);
        return;
    }
    // Each following byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29 = 0xE9.
    codePoint_ = (codePoint_ << 6) | (b & 0x3F);
    if (--continuation_ > 0) return;
    reset();
    // The minimum refuses needlessly long forms: E0 80 AF comes to 0x2F, below the 0x800 that
    // three bytes must reach. Surrogates and values past the end of Unicode are refused as well.
    if (codePoint_ < minimum_ || codePoint_ > 0x10FFFF ||
        (codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF))
        return;
    // A character that the code page lacks gives no key.
    if (auto c = Cp437::fromCodePoint(codePoint_)) push(out, std::string(1, static_cast<char>(*c)));
}

void KeyDecoder::escape(unsigned char b, std::vector<KeyEvent>& out) {
    if (b == '[') {
        state_ = State::Csi;
    } else if (b == 'O') {
        state_ = State::Ss3;
    } else {
        // ESC followed by anything else: the Escape key, then that byte as typed.
        push(out, keys::Esc);
        // The reset comes before ground(), which may set a new state: in ESC ESC the second one
        // starts a sequence of its own.
        reset();
        ground(b, out);
    }
}

void KeyDecoder::collect(unsigned char b) {
    // The surplus is dropped but the sequence is still followed to its final byte; otherwise its
    // tail would come out as typed text.
    if (params_.size() >= maxSequence) {
        overflow_ = true;
        return;
    }
    params_ += static_cast<char>(b);
}

void KeyDecoder::csi(unsigned char b, std::vector<KeyEvent>& out) {
    if (b >= 0x30 && b <= 0x3F) {
        const bool isMarker = b == '?' || b == '>' || b == '<' || b == '=';
        // A marker counts just as the first byte after ESC [, before any parameter or
        // intermediate.
        if (isMarker && params_.empty() && marker_ == 0 && !intermediate_) {
            marker_ = static_cast<char>(b);
        } else if (intermediate_ || isMarker) {
            overflow_ = true;  // malformed: parameters after intermediates, or a late marker
        } else {
            collect(b);
        }
        return;
    }
    if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = true;
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        dispatchCsi(static_cast<char>(b), out);
        return;
    }
    // A control or non-ASCII byte cannot be inside a sequence: drop what came so far and
    // take the byte for itself.
    reset();
    ground(b, out);
}

void KeyDecoder::dispatchCsi(char final, std::vector<KeyEvent>& out) {
    if (final == '[' && params_.empty() && marker_ == 0 && !intermediate_) {
        // Returns without the reset below, which would undo the new state.
        state_ = State::LinuxConsole;
        return;
    }
    const bool wellFormed = !overflow_ && !intermediate_;
    if (wellFormed && marker_ == '?' && (final == 'u' || final == 'c')) {
        int value = 0;
        for (char c : params_) {
            // Reading stops at the first byte that is no digit, so ESC [ ? 62 ; 22 c reports 62.
            // The limit keeps value at 1,000,009 or less, well within an int.
            if (c < '0' || c > '9' || value > 100'000) break;
            value = value * 10 + (c - '0');
        }
        // Keeps the list bounded when nobody collects the replies; further ones are dropped.
        if (replies_.size() < maxReplies)
            replies_.push_back({final == 'u' ? TerminalReply::Kind::KittyFlags
                                             : TerminalReply::Kind::DeviceAttributes,
                                value});
    } else if (wellFormed && marker_ == 0) {
        if (auto k = keyseq::csiKey(params_, final)) out.push_back(*k);
    }
    reset();
}

void KeyDecoder::ss3(unsigned char b, std::vector<KeyEvent>& out) {
    // Digits may stand before the final byte, as in ESC O 5 P, and are passed on with it. Other
    // bytes below 0x40 abandon the sequence and are taken as typed.
    if (b >= '0' && b <= '9') {
        collect(b);
        return;
    }
    if (b >= 0x40 && b <= 0x7E) {
        if (!overflow_) {
            if (auto k = keyseq::ss3Key(params_, static_cast<char>(b))) out.push_back(*k);
        }
        reset();
        return;
    }
    reset();
    ground(b, out);
}

}  // namespace voxline::terminal
