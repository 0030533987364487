// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one routing of run-time errors: which failure goes to which recovery.
#include <exception>

#include "core/entry.hpp"
#include "core/session.hpp"

namespace voxline {

// Shows the screen that belongs to the error and returns where the program goes on.
// `during` is the entry that failed.
Entry routeError(Session& s, Entry during, std::exception_ptr error);

// Creates the missing file named by fileBeingLoaded, with its message, and returns the
// restart point of its load.
Entry createMissingFile(Session& s);

}  // namespace voxline
