// errno mapped to the failure kinds of the fatal error report, for the POSIX adapters.
#pragma once

#include <string>
#include <string_view>

#include "io/file_system.h"
#include "io/open_rules.h"

namespace kelvanir {

// The kind an error means wherever it is met; unprintable for one with no kind of its own.
ErrorKind commonFailure(int error);

// `kind`, with the system's message for `error`.
Failure systemFailure(ErrorKind kind, int error);

// A step's failure for `error`, with its kind from the table of steps.
Failure stepFailure(int error, FileStep step);

// The answer of a call by name (a look-up, a removal) that met `error`; 0: it did what was asked.
SystemAnswer callAnswer(int error);

// The answer of one call of an open of `path` (the system path) that met `error`; 0: it opened.
SystemAnswer openAnswer(int error, OpenWay way, const std::string& path);

// The words of this adapter's refusals of what opened.
RefusalWords refusalWords();

// Fills in the facts an open's answers leave to the entry: whether the directory of `path`
// exists, when an answer says the entry is missing.
void addDirectoryFacts(OpenFacts& facts, const std::string& path);

}  // namespace kelvanir
