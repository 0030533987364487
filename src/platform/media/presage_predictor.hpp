// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// libpresage's n-gram predictor over one database, quiet and learning nothing.
#include <filesystem>
#include <memory>

#include "platform/media/media_table.hpp"

namespace voxline::media {

// Nothing when the database is not a file or the library's configuration cannot be written.
std::unique_ptr<NgramPredictor> openPresagePredictor(const std::filesystem::path& database);

}  // namespace voxline::media
