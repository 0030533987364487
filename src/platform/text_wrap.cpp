// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text_wrap.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace voxline {

// Breaks text into rows at blanks and writes it out. writeWrapped gets its bytes from
// wrappedForTerminal, which splits the text at newlines and passes each line to wrapAtBlanks with
// the terminal's column count.
std::vector<std::string> wrapAtBlanks(std::string_view text, std::size_t width) {
    // With a width of 0 the loop would never advance.
    width = std::max<std::size_t>(width, 1);
    std::vector<std::string> rows;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        std::size_t end = std::min(text.size(), at + width);
        if (end < text.size() && text[end] != ' ') {
            // For "one two three" at width 5, end falls on the "w", the search finds the blank at
            // 3, and the row is "one". With no blank after the row's start, the word is cut at
            // end.
            const std::size_t blank = text.rfind(' ', end);
            if (blank != std::string_view::npos && blank > at) end = blank;
        }
        std::size_t last = end;
        while (last > at && text[last - 1] == ' ') --last;
        rows.emplace_back(text.substr(at, last - at));
        at = end;
    }
    return rows;
}

std::string wrappedForTerminal(std::string_view text, int fd) {
    winsize ws{};
    if (::isatty(fd) != 1 || ::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0)
        return std::string(text);
    std::string out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        const std::vector<std::string> rows = wrapAtBlanks(line, ws.ws_col);
        // An empty or all-blank line gives no rows, so only its newline is kept.
        for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? "\n" : "") + rows[i];
        if (nl == std::string_view::npos) break;
        out += '\n';
        text.remove_prefix(nl + 1);
    }
    return out;
}

void writeWrapped(int fd, std::string_view text) {
    const std::string bytes = wrappedForTerminal(text, fd);
    std::string_view left = bytes;
    while (!left.empty()) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        // Any other failure drops the rest without telling the caller.
        if (n <= 0) return;
        left.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace voxline
