// The end of the run: the fatal error report, the key prompt, and the normal end.
#pragma once

#include "base/run_error.h"
#include "base/text.h"
#include "driver/console.h"

namespace kelvanir {

// CR LF, the message, " in module KLV      at address ", the location code, CR LF.
Text reportBytes(const RunError& error);

// Writes the report and, when standard input and output are both terminals, the key prompt
// and waits for a key. Open files are closed by then: their owners close them as the error
// passes up to the program's entry point.
void fatalError(Console& console, const RunError& error);

// Leaves the console's attributes at their defaults; writes nothing else.
void normalEnd(Console& console);

}  // namespace kelvanir
