// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The checks the media module's file passes before it is mapped: a regular file (a FIFO or a
// device would hang or harm the start), whole (a file cut short would fault when a page past
// its end is touched) and stamped with this build (another build's start-up code never runs).
#include <string>

namespace voxline::media {

// An open descriptor of the file, which passed every check, or -1 with why set to the reason
// in a few words. The caller maps the file through this descriptor and closes it, so that the
// file checked is the file mapped.
int openModuleFile(const std::string& path, const std::string& build, std::string& why);

}  // namespace voxline::media
