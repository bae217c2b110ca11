// The options that are not runs: usage, version and the configuration check. An option is an
// argument taken whole; every other argument is part of the command tail, so "/L" anywhere
// still means local mode and "--check /L" checks for the first user. An argument that begins
// with two hyphens and is no option is a mistake, never part of a tail: a mistyped "--check"
// in a node's directory must not make a live run.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/program.h"

namespace kelvanir {

enum class ProgramOption {
  run,         // no option: a run
  usageError,  // a mistyped or misplaced option: nothing is done
  help,        // "--help", "-h" or "/?"
  version,     // "--version"
  check,       // "--check", or "/CHECK" in any case
};

// The exit status of a usage error; a run's is 0 (with --exit-status, 2 after a fatal report),
// a check's 0 to 3.
constexpr int kUsageErrorStatus = 64;
// The exit status of a check that cannot finish its report (memory ran out, or standard output
// cannot be written).
constexpr int kCheckCannotFinishStatus = 3;

struct CommandLine {
  ProgramOption option = ProgramOption::run;
  std::string commandTail;  // the arguments but "--user=" joined with single blanks
  // "--user=NAME", with the check only: the caller's name, in code page 437.
  std::optional<std::string> callerName;
  bool show = false;  // "--show", with the check only: the display screen after the report
  // "--quiet", with the check only: the warnings, the drop-in, and the end of a failing run.
  bool quiet = false;
  // "--exit-status", with a run only: a run that ends with a fatal report ends with status 2.
  bool exitStatus = false;
  // "--summary", with a run only: one line on standard error says how the run ended.
  bool summary = false;
  std::string mistake;  // for a usage error: one line naming the argument, without line end
};

// What `arguments` (without the program's name) ask for. A mistake wins over everything,
// then usage over the version and the version over the check, since neither of those does
// anything. `utf8`: the arguments are UTF-8 text, so a "--user=" name is turned into code
// page 437; otherwise its bytes are taken as they are.
CommandLine readCommandLine(const std::vector<std::string>& arguments, bool utf8);

// True when `arguments` (without the program's name) ask for the check as readCommandLine
// reads them, leaving aside the mistakes that only the whole line shows. Allocates nothing:
// it tells a check from a run once memory has run out.
bool asksForCheck(std::span<const char* const> arguments);

// What `arguments` ask of a run's end (--exit-status, --summary), as readCommandLine reads them.
// Allocates nothing: a run that ends with the memory report before its command line was read
// still ends as asked.
RunEnding runEndingOf(std::span<const char* const> arguments);

// "Kelvanir", a blank and the project's version (as "Kelvanir 3.1.0"), and a line end.
std::string versionText();

// What the program does, its options, where it reads and writes, and where to read more.
std::string usageText();

}  // namespace kelvanir
