// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helper threads that the program no longer waits for, because what they wait on (a library's
// slow opening) may take without bound. The end of the process then leaves them as they are:
// the exit handlers are not run, since such a thread may still be inside the library they
// would tear down. Everything of the user's is saved by then.
namespace voxline {

void noteThreadLeftBehind() noexcept;
bool threadLeftBehind() noexcept;

}  // namespace voxline
