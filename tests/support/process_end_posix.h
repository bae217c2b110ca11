// Whether a process that a test's child started has ended, for the checks that a program
// leaves nothing of its own running.
#pragma once

#include <sys/types.h>

namespace kelvanir::testing {

// True once process `pid` has ended (a zombie that its parent has not reaped has ended),
// waiting up to ten seconds for it, since the end of a killed process is asynchronous (and
// slow on a loaded machine).
bool endsSoon(pid_t pid);

}  // namespace kelvanir::testing
