// The configuration check's verdict on a board against how a run on the same board ends: the
// one comparison that the check's end-to-end tables, the fault matrix and the golden cases
// make.
#pragma once

#include <string>

#include "support/run_program.h"

namespace kelvanir::testing {

enum class Foresight {
  filesDecide,      // the files as they are decide how a run ends
  onlyTheRunKnows,  // something met only while running (a full disk, a limit) may end it
};

// The last line of `text` that is not empty, without its line end.
std::string lastLineOf(const std::string& text);

// The fatal error report on a run's standard output (its last line that holds one), without
// its line ends; empty when the run ended normally.
std::string fatalReportOf(const std::string& standardOutput);

// Fails the current test unless `check`, the output of --check on a board, foresees `run` on
// an identical board:
// - the run ends with a report that the files decide: the check ends with status 2 and its
//   last line names that report exactly; the line that the run writes on standard error after
//   the report (naming the step, the file and the reason) is one of the check's lines too;
// - the run ends with a report met only while running: the check's last line names it, or
//   says that what cannot be known before a run may end it;
// - the run ends normally: the check does not predict a failure (status 0 or 1) and its last
//   line says what a run writes.
void expectCheckForesees(const ProgramRun& check, const ProgramRun& run, Foresight foresight);

}  // namespace kelvanir::testing
