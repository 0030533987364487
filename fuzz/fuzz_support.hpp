// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the fuzz targets share: a fresh folder for each input, and the way a broken check ends
// the run so that libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/test_files.hpp"

namespace voxline::fuzz {

// Reports what broke and aborts: libFuzzer saves the input as a crash.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds) broken(what);
}

}  // namespace voxline::fuzz
