// Waiting for a child process with a deadline, so that a program that hangs fails its test
// instead of hanging the suite.
#pragma once

#include <sys/types.h>

#include <chrono>

#include "support/run_program.h"

namespace kelvanir::testing {

// Waits for `child` and returns its exit status, or 128 plus the signal that ended it. A child
// still running at `deadline` is killed and reaped, and the wait throws std::runtime_error
// saying so.
int waitForChild(pid_t child, std::chrono::milliseconds deadline = kChildDeadline);

}  // namespace kelvanir::testing
