// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real fault on a helper thread, started as the program starts its own.
#include <filesystem>

namespace voxline::testing {

// Starts a helper thread that reads a page of a mapped file past the file's end (a module cut
// short under a running program): SIGBUS on that thread. dir takes the file.
void faultOnAHelperThread(const std::filesystem::path& dir);

}  // namespace voxline::testing
