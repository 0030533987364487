// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/console/console_device.hpp"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <vector>

namespace voxline::console {

// Asks the console behind the caller's descriptor through ioctls and keeps no state between calls.
// A mode, device name or font map that cannot be read comes back empty, a keymap entry that fails
// is skipped, and a tone that fails goes unreported.
std::optional<int> keyboardMode(int fd) {
    long mode = 0;
    if (::ioctl(fd, KDGKBMODE, &mode) != 0) return std::nullopt;
    return static_cast<int>(mode);
}

bool setKeyboardMode(int fd, int mode) {
    return ::ioctl(fd, KDSKBMODE, static_cast<unsigned long>(mode)) == 0;
}

std::string consoleDevice(int fd) {
    // The virtual consoles are character devices of major 4, minors 1 to 63.
    constexpr unsigned consoleMajor = 4, lastConsole = 63;
    unsigned int dev = 0;
    if (::ioctl(fd, TIOCGDEV, &dev) != 0) return "";
    if (major(dev) != consoleMajor || minor(dev) < 1 || minor(dev) > lastConsole) return "";
    return "/dev/tty" + std::to_string(minor(dev));
}

ConsoleKeymap readKeymap(int fd) {
    ConsoleKeymap map;
    for (int t = 0; t < ConsoleKeymap::tables; ++t) {
        for (int code = 0; code < ConsoleKeymap::keyCodes; ++code) {
            kbentry e{};
            e.kb_table = static_cast<unsigned char>(t);
            e.kb_index = static_cast<unsigned char>(code);
            if (::ioctl(fd, KDGKBENT, &e) == 0)
                map.set(static_cast<KeymapTable>(t), code, e.kb_value);
        }
    }
    return map;
}

std::optional<std::unordered_set<char32_t>> fontCharacters(int fd) {
    // Asked with room for none, the console says how many pairs its map holds.
    unimapdesc d{};
    std::vector<unipair> pairs;
    // With a map of 512 pairs, the first pass offers room for 0 and fails with ENOMEM, leaving 512
    // in entry_ct; the second offers 512 and succeeds. A map that grows in between costs another
    // pass.
    for (int attempt = 0; attempt < 4; ++attempt) {
        pairs.resize(d.entry_ct);
        d.entries = pairs.empty() ? nullptr : pairs.data();
        const unsigned short room = d.entry_ct;
        if (::ioctl(fd, GIO_UNIMAP, &d) == 0) {
            std::unordered_set<char32_t> chars;
            for (unsigned i = 0; i < d.entry_ct && i < room; ++i) chars.insert(pairs[i].unicode);
            if (d.entry_ct <= room) return chars;
        } else if (errno != ENOMEM) {
            return std::nullopt;
        }
        // ENOMEM without a larger count would only repeat the same request.
        if (d.entry_ct <= room) return std::nullopt;
    }
    return std::nullopt;
}

void speakerTone(int fd, int hz, int ms) {
    // The programmable interval timer's clock, divided down to the tone's frequency.
    constexpr long timerHz = 1193180;
    unsigned long arg = 0;
    // The duration sits in the high 16 bits, the divisor in the low: 1000 Hz for 50 ms gives 50 <<
    // 16 plus 1193, or 3277993. An argument left at 0 stops the tone.
    if (hz > 0 && ms > 0)
        arg = (static_cast<unsigned long>(ms) << 16) | static_cast<unsigned long>(timerHz / hz);
    ::ioctl(fd, KDMKTONE, arg);
}

}  // namespace voxline::console
