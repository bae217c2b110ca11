// The sample board of examples/board (KELVAN.CFG and the BBS/ directory), copied into a test's
// own directory so that the test may change it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/snapshot.h"

namespace kelvanir::testing {

// Copies the sample board into `dir`, which exists.
void copySampleBoard(const std::filesystem::path& dir);

// Replaces line `number` (from 1) of the KELVAN.CFG in `dir`, whose lines end in CR LF, by
// `text`.
void replaceConfigurationLine(const std::filesystem::path& dir, std::size_t number,
                              const std::string& text);

// A check on a copy of the sample board: what the program wrote, and the board before and
// after it.
struct CheckedBoard {
  ProgramRun run;
  Snapshot before;
  Snapshot after;
};

// Runs the program with `arguments` on a fresh copy of the sample board that `change` (when
// given) has edited. The report's lines end in LF alone (Windows ends them in CR LF; no line
// holds a CR of its own), and the board's absolute path, which differs from run to run, is
// written "<board>" in it.
CheckedBoard checkSampleBoard(const std::function<void(const std::filesystem::path&)>& change,
                              const std::vector<std::string>& arguments = {"--check"},
                              const std::map<std::string, std::string>& environment = {});

}  // namespace kelvanir::testing
