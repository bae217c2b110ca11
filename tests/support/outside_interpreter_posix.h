// An outside command interpreter for the tests on POSIX: a shell script that the program runs
// as COMSPEC with "/C <command>".
#pragma once

#include <filesystem>
#include <string>

namespace kelvanir::testing {

// Writes `dir`/interpreter.sh, whose SORT does `sortBody` (a shell command list, in which $2
// and $3 are the input and output redirections) and whose RENAME and DEL work as the DOS
// commands do, taking every name exactly as given; returns its path.
std::filesystem::path writeInterpreterWithSort(const std::filesystem::path& dir,
                                               const std::string& sortBody);

}  // namespace kelvanir::testing
