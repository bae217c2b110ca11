// The options that are not runs: usage, version and the configuration check. An option is an
// argument taken whole; every other argument is part of the command tail, so "/L" anywhere
// still means local mode and "--check /L" checks for the first user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvanir {

enum class ProgramOption {
  run,      // no option: a run
  help,     // "--help", "-h" or "/?"
  version,  // "--version"
  check,    // "--check", or "/CHECK" in any case
};

// The option among `arguments` (without the program's name). When several are given, usage
// wins over the version and the version over the check, since neither of those does anything.
ProgramOption chooseOption(const std::vector<std::string>& arguments);

// The command tail: the arguments joined with single blanks.
std::string commandTail(const std::vector<std::string>& arguments);

// "Kelvanir 3.0.0" and a line end.
std::string versionText();

// What the program does, its options, where it reads and writes, and where to read more.
std::string usageText();

}  // namespace kelvanir
