// The check's report: what a dry run read, whom it took for the caller, what it would list and
// write, and how it would end, with the warnings for what a sysop most likely did not mean.
#pragma once

#include <string>

#include "check/conference_tallies.h"
#include "check/dry_run.h"

namespace kelvanir {

struct CheckResult {
  std::string report;  // lines ended with LF
  // What --quiet prints, lines ended with LF: the warnings, the path unit's drop-in when there
  // is one, and with status 2 the line that names the cause and the last line of the report.
  std::string quiet;
  int exitStatus = 0;  // 0: no problem, 1: warnings, 2: a run would end with a fatal report
  // With --show, the display screen as it is shown after the report, written as it stands.
  std::string screen;
};

// The report on `run`, which has run; `tallies` counted its scan. `utf8`: names in code page
// 437 are shown as UTF-8. `argumentsUtf8`: a --user= name was given as UTF-8 and turned into
// code page 437; otherwise its bytes were taken as they are. `runHoldsLock`: a run is working
// in the directory meanwhile.
CheckResult writeCheckReport(DryRun& run, const ConferenceTallies& tallies, bool utf8,
                             bool argumentsUtf8, bool runHoldsLock);

}  // namespace kelvanir
