#pragma once
// The signals whose default would end the program quietly (no crash among them), which both
// front-ends take as a request to save and end.
#include <vector>

namespace voxline {

// SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF,
// SIGIO, SIGPWR, SIGSTKFLT where the system has it, and every real-time signal. SIGPIPE and
// SIGXFSZ are not among them: the program ignores both, so that a write to a vanished reader
// and a save past a file-size limit fail where they happen.
std::vector<int> endingSignals();

}  // namespace voxline
