// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Case changes of the letters a to z only; every other byte of a code page 437 text stays.
#include <string>
#include <string_view>

namespace voxline {

inline std::string toUpper(std::string_view t) {
    std::string r(t);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

inline std::string toLower(std::string_view t) {
    std::string r(t);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace voxline
