// SPDX-License-Identifier: GPL-3.0-or-later
// The test programs link the media module's code: its table is there from the start.
#include "platform/media/media_table.hpp"

namespace voxline::media {

const MediaTable* mediaTable(std::string& /*why*/) { return voxline_media_table(); }

bool mediaLoaded() { return true; }

}  // namespace voxline::media
