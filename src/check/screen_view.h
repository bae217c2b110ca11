// The display screen that the check shows after its report (--show): MSGALL.BBS as the dry
// run wrote it in memory, and each byte as a caller's terminal gets it. Where an outside
// interpreter would sort the lists, which the dry run cannot run, the screen is laid out again
// from the lists sorted by the program's own SORT.
#pragma once

#include <string>
#include <string_view>

#include "check/dry_run.h"

namespace kelvanir {

struct ShownScreen {
  std::string heading;  // lines ended with LF, shown before the screen
  std::string bytes;    // the screen, converted by screenForTerminal; empty when there is none
};

// The screen of `run`, which has run. `utf8`: the terminal uses UTF-8.
ShownScreen showScreen(DryRun& run, bool utf8);

// Bytes below 128 as they are, so that the display codes of KELVAN.CFG pass through and ANSI
// codes colour a terminal; bytes 128 to 255 as their code page 437 characters in UTF-8 when
// `utf8`, else as they are. CR LF stays CR LF.
std::string screenForTerminal(std::string_view screen, bool utf8);

}  // namespace kelvanir
