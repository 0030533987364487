// SPDX-License-Identifier: GPL-3.0-or-later
// A media module of another build, for the loader's tests: the stamp it carries is not the
// program's, and its start-up code leaves a mark where VOXLINE_TEST_MARK names, so that a test
// sees whether any of its code ran.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/media/module_build_note.hpp"

namespace {

constexpr char otherBuild[] = "0.0 GNU-0 Debug sanitize=ON fuzz=OFF";

[[gnu::used, gnu::section(".note.voxline"),
  gnu::aligned(4)]] const voxline::media::BuildNote<sizeof otherBuild>
    note{sizeof voxline::media::buildNoteName, sizeof otherBuild, voxline::media::buildNoteType,
         "VOXLINE", "0.0 GNU-0 Debug sanitize=ON fuzz=OFF"};

[[gnu::constructor]] void started() {
    if (const char* mark = std::getenv("VOXLINE_TEST_MARK")) {
        const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

extern "C" const void* voxline_media_table() {
    return nullptr;
}
