// The system's error codes mapped to the failure kinds of the fatal error report, for the
// Windows adapters.
#pragma once

#include <windows.h>

#include "io/file_system.h"
#include "io/open_rules.h"

namespace kelvanir {

// The kind an error means wherever it is met; unprintable for one with no kind of its own.
ErrorKind commonFailure(DWORD error);

// `kind`, with the system's message for `error`.
Failure systemFailure(ErrorKind kind, DWORD error);

// A step's failure for `error`, with its kind from the table of steps.
Failure stepFailure(DWORD error, FileStep step);

// The answer of a call by name (a look-up, a removal) that met `error`; ERROR_SUCCESS: it did
// what was asked.
SystemAnswer callAnswer(DWORD error);

// The answer of one call of an open that met `error`; ERROR_SUCCESS: it opened.
SystemAnswer openAnswer(DWORD error);

// The words of this adapter's refusals of what opened.
RefusalWords refusalWords();

}  // namespace kelvanir
